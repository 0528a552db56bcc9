#pragma once
// The private halves of the public db types, shared by their sources.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/FbApi.h"
#include "db/InputMessage.h"
#include "db/NamedParameters.h"
#include "db/OutputLayout.h"
#include "db/Session.h"
#include "db/Stats.h"

namespace sped::db {

struct Connection::Impl {
    std::unique_ptr<fb::Session> session;
};

struct Transaction::Impl {
    fb::Session* session = nullptr;
    Firebird::ITransaction* tra = nullptr;  // null once committed or rolled back
    Firebird::ITransaction* get() const;    // throws when no longer active
};

struct Statement::Impl {
    Impl(fb::Session& session, std::string_view sql, bool namedParameters);

    // Binds the current values and executes; no row count is asked for.
    void run(Transaction& tx);
    std::int64_t affectedRows();
    bool isSelect() const;
    const OutputLayout& layout(bool blobsAsText);
    [[noreturn]] void fail() { session->fail(sql); }

    fb::Session* session;
    std::string sql;
    NamedParameters params;
    fb::Ref<Firebird::IStatement> stmt;
    unsigned type = 0;
    std::vector<std::string> labels;  // parameter names per position, for errors
    std::vector<Value> values;
    std::unique_ptr<InputMessage> input;
    fb::Ref<Firebird::IMessageMetadata> outDeclared;
    unsigned outCount = 0;
    std::optional<OutputLayout> fastLayout, nativeLayout;
    bool blobsNative = false;  // a BLOB once overflowed its VARCHAR here
    // The engine keeps one open cursor per statement: opening or executing
    // again closes the one a caller left unfinished.
    Cursor::Impl* activeCursor = nullptr;
    void closeActiveCursor();
    stats::Entry* statsEntry = nullptr;  // null while the statistics are off
};

struct Cursor::Impl {
    Impl(std::shared_ptr<Statement::Impl> statement, Firebird::ITransaction* tx);
    ~Impl();

    bool next();
    void close();
    void reopenNative();
    std::uint64_t rowHash(std::uint64_t seed) const;
    const OutColumn& column(std::size_t i) const;
    const unsigned char* data(const OutColumn& c) const { return buf.data() + c.offset; }
    bool null(const OutColumn& c) const;
    std::string readBlob(const OutColumn& c) const;
    [[noreturn]] void typeError(const OutColumn& c, const char* wanted) const;

    std::shared_ptr<Statement::Impl> stmt;
    Firebird::ITransaction* tra;
    Firebird::IResultSet* rs = nullptr;
    const OutputLayout* layout = nullptr;
    std::vector<unsigned char> buf;
    bool singleton = false;
    bool onRow = false;
    bool finished = false;
    std::uint64_t delivered = 0;
    std::uint64_t chain = 0;  // hash of the rows delivered, to resume after a fallback
};

}  // namespace sped::db
