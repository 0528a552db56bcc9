#pragma once
// Thin RAII layer over the Firebird OO API (firebird/Interface.h).
//
// Text is raw single-byte std::string: the bytes the database holds are the
// bytes the caller gets (connection charset WIN1252 by default). Statements
// take the named parameters the SQL texts use (":DATA_INI") and are rewritten
// to positions; a statement is prepared once and executed many times.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/DataHora.h"

namespace sped::db {

// Every database failure. what() carries the engine's message; the statement
// text (when there is one) and the database location are kept apart too.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, std::string statement = {}, std::string location = {});
    const std::string& statement() const { return statement_; }
    const std::string& location() const { return location_; }

private:
    std::string statement_;
    std::string location_;
};

struct ConnectionSettings {
    // "/path/db.fdb" opens the file in-process (embedded engine);
    // "host:/path/db.fdb" or "host/port:/path/db.fdb" goes to a server.
    std::string location;
    std::string user;      // empty: ISC_USER, then the client's default
    std::string password;  // empty: ISC_PASSWORD
    std::string role;
    std::string charset = "WIN1252";
    // Only when creating a database: false turns forced (synchronous) writes
    // off, for scratch databases (tests, the demo) where speed matters more
    // than surviving a power cut.
    bool forcedWrites = true;
};

// An exact numeric as the engine holds it: value = raw / 10^scale.
struct Decimal {
    std::int64_t raw = 0;
    int scale = 0;
    double toDouble() const;
    // The value at `places` decimal places, rounded half away from zero.
    std::int64_t scaledTo(int places) const;
    // 10^n for n from 0 to 18; throws std::overflow_error outside.
    static std::int64_t power10(int n);
};

using Value = std::variant<std::monostate, std::int64_t, double, Decimal, std::string, Dia, DataHora>;

class Connection;
class Transaction;

class Transaction {
public:
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) noexcept;
    ~Transaction();  // rolls back when still active
    void commit();
    void commitRetaining();
    void rollback();
    bool active() const;

private:
    friend class Connection;
    friend class Statement;
    struct Impl;
    explicit Transaction(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl_;
};

class Connection {
public:
    // Attaches; a failure raises DbError naming the location.
    static Connection open(const ConnectionSettings& settings);
    // Creates a new empty database at the location (dialect 3, default
    // character set WIN1252) and returns it attached.
    static Connection create(const ConnectionSettings& settings, int pageSize = 8192);
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    ~Connection();

    // A second attachment to the same database with the same settings, for
    // work on another thread (an attachment serves one statement at a time).
    Connection attachAgain() const;

    // Read-committed, record versions, waits on locks.
    Transaction begin(bool readOnly = false);
    // Read-only snapshot: every statement in it sees the database as it was
    // when it started, whatever other connections commit meanwhile.
    Transaction beginSnapshot();
    const std::string& location() const;
    bool isRemote() const;  // true when the location names a server

    // Runs one statement without parameters in its own transaction.
    void executeImmediate(std::string_view sql);

    // Asks the engine to stop what this connection executes now; may be
    // called from another thread while a statement runs, which then fails
    // with a DbError. The caller keeps the connection alive meanwhile.
    void cancel();
    // Forgets a stop asked for and not yet delivered, so that the statements
    // that follow (a clean-up) run; call it on the connection's own thread.
    void clearCancel();

    // Statements, transactions and cursors must be gone before their connection.

private:
    friend class Statement;
    friend class BatchInsert;
    struct Impl;
    explicit Connection(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl_;
};

class Cursor;

class Statement {
public:
    // Prepares the text; ":NAME" parameters become positions (a name may occur
    // more than once). Quoted literals and comments are left alone.
    Statement(Connection& con, std::string_view sql);
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    // Parameters by name (case-insensitive) or by 0-based position. Values are
    // converted to the parameter's SQL type; text blobs take std::string.
    Statement& set(std::string_view name, const Value& v);
    Statement& set(std::size_t index, const Value& v);
    Statement& setNull(std::string_view name);
    void clearParameters();  // all to NULL
    std::size_t parameterCount() const;
    const std::vector<std::string>& parameterNames() const;

    // Non-select statements; returns the affected row count.
    std::int64_t execute(Transaction& tx);
    // Select statements (also "execute procedure ... returning" one row).
    Cursor open(Transaction& tx);

    const std::string& sql() const;

private:
    friend class Cursor;
    friend class BatchInsert;
    struct Impl;
    // namedParameters = false prepares the text as it is (PSQL keeps its ":var").
    Statement(Connection& con, std::string_view sql, bool namedParameters);
    std::shared_ptr<Impl> impl_;  // shared with its open cursor, which may outlive it
};

// Forward-only. Columns by 0-based index or by name/alias (case-insensitive).
class Cursor {
public:
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();

    bool next();
    void close();

    std::size_t columnCount() const;
    const std::string& columnName(std::size_t i) const;
    std::size_t columnIndex(std::string_view name) const;  // throws DbError if absent
    bool hasColumn(std::string_view name) const;

    bool isNull(std::size_t i) const;
    bool isNull(std::string_view name) const { return isNull(columnIndex(name)); }

    // Typed reads. NULL reads as the empty/zero value; use the optional forms
    // or isNull() to tell NULL apart. Text blobs read as std::string.
    std::string getString(std::size_t i) const;  // CHAR keeps its padding
    std::int64_t getInt(std::size_t i) const;
    double getDouble(std::size_t i) const;
    Decimal getDecimal(std::size_t i) const;
    Dia getDate(std::size_t i) const;
    DataHora getTimestamp(std::size_t i) const;
    Value get(std::size_t i) const;

    std::string getString(std::string_view n) const { return getString(columnIndex(n)); }
    std::int64_t getInt(std::string_view n) const { return getInt(columnIndex(n)); }
    double getDouble(std::string_view n) const { return getDouble(columnIndex(n)); }
    Decimal getDecimal(std::string_view n) const { return getDecimal(columnIndex(n)); }
    Dia getDate(std::string_view n) const { return getDate(columnIndex(n)); }
    DataHora getTimestamp(std::string_view n) const { return getTimestamp(columnIndex(n)); }
    Value get(std::string_view n) const { return get(columnIndex(n)); }

    std::optional<std::string> optString(std::size_t i) const;
    std::optional<std::int64_t> optInt(std::size_t i) const;
    std::optional<double> optDouble(std::size_t i) const;
    std::optional<DataHora> optTimestamp(std::size_t i) const;
    std::optional<std::string> optString(std::string_view n) const { return optString(columnIndex(n)); }
    std::optional<std::int64_t> optInt(std::string_view n) const { return optInt(columnIndex(n)); }
    std::optional<double> optDouble(std::string_view n) const { return optDouble(columnIndex(n)); }
    std::optional<DataHora> optTimestamp(std::string_view n) const { return optTimestamp(columnIndex(n)); }

private:
    friend class Statement;
    struct Impl;
    explicit Cursor(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl_;
};

// Inserts many rows of one table fast: one prepared insert per row on an
// embedded attachment, EXECUTE BLOCK with several rows per call on a server.
// Rows are buffered; flush() (and the destructor's absence of it: call flush
// before commit) sends what is pending. An error names the table and the row.
class BatchInsert {
public:
    BatchInsert(Connection& con, std::string table, std::vector<std::string> columns, std::size_t rowsPerCall = 32);
    BatchInsert(BatchInsert&&) noexcept;
    ~BatchInsert();
    void add(Transaction& tx, std::vector<Value> row);
    void flush(Transaction& tx);
    std::size_t pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Counts and times of each prepared statement's executions, for
// measurements. Off by default: while off, nothing is counted or timed.
// Figures are kept per statement text, summed over every statement prepared
// with that text while they were on.
struct StatementStats {
    std::string sql;
    std::int64_t prepares = 0;
    std::int64_t executions = 0;  // execute() and open()
    std::int64_t rows = 0;        // rows fetched
    double seconds = 0;           // executing, opening and fetching
};
void enableStatementStats(bool on);
bool statementStatsEnabled();
// The figures since the last reset, the statement that took most time first.
std::vector<StatementStats> statementStats();
void resetStatementStats();

// Convenience for a single value ("select gen_id(G, 1) from RDB$DATABASE").
std::int64_t scalarInt(Connection& con, Transaction& tx, std::string_view sql);

}  // namespace sped::db
