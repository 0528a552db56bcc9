/*
 * Inserts rows into one table, one statement per row or, on a remote attachment, several rows per
 * EXECUTE BLOCK call. add() checks and numbers each row. Rows on an embedded attachment go in at
 * once; on a remote one they are queued and sent when the queue reaches the block size or when
 * flush() is called. Rows still queued reach the database only through a later add or a flush. One
 * block statement is prepared and cached for each row count used. When a block fails, its rows are
 * retried one by one so that the error names the failing row.
 */
#include <fmt/format.h>

#include <cctype>
#include <map>

#include "db/Impl.h"

namespace sped::db {

using namespace Firebird;

namespace {

// Table and column names go into the statement text, so only plain identifiers.
void checkIdentifier(const std::string& name, const std::string& table) {
    // The first character must be a letter or '_', and the rest letters, digits, '_' or '$'; for
    // example "NOTA_1" passes, while "1NOTA" and "NOTA X" throw.
    bool ok = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
    if (!ok) throw DbError(fmt::format("Inserção em lote na tabela {}: nome inválido \"{}\"", table, name));
}

// The single-row insert, its names checked before they reach any statement.
std::string insertText(const std::string& table, const std::vector<std::string>& columns) {
    checkIdentifier(table, table);
    for (const std::string& name : columns) checkIdentifier(name, table);
    if (columns.empty()) throw DbError(fmt::format("Inserção em lote na tabela {}: nenhuma coluna", table));
    // For table NF with columns A and B this gives "insert into NF (A, B) values (?, ?)".
    return fmt::format("insert into {} ({}) values ({})", table, fmt::join(columns, ", "),
                       fmt::join(std::vector<std::string>(columns.size(), "?"), ", "));
}

}  // namespace

struct BatchInsert::Impl {
    Impl(Connection& con, std::string table, std::vector<std::string> columns, std::size_t rowsPerCall);

    void insertOne(Transaction& tx, const std::vector<Value>& row, std::uint64_t number);
    void send(Transaction& tx);
    Statement& block(std::size_t rows);
    std::size_t rowsPerBlock(std::size_t wanted);
    std::string blockSql(std::size_t rows) const;

    Connection& con;
    std::string table;
    std::vector<std::string> columns;
    std::string insertSql;
    Statement single;
    std::size_t blockRows = 1;  // rows per EXECUTE BLOCK; 1 sends each row on its own
    // Keyed by row count: full batches reuse one entry, and a shorter batch sent by flush prepares
    // its own.
    std::map<std::size_t, Statement> blocks;
    std::vector<std::vector<Value>> pending;
    std::uint64_t added = 0;  // rows handed to add(), numbered from 1 in errors
};

BatchInsert::Impl::Impl(Connection& c, std::string t, std::vector<std::string> cols, std::size_t rowsPerCall)
    : con(c),
      table(std::move(t)),
      columns(std::move(cols)),
      insertSql(insertText(table, columns)),
      single(con, insertSql, false) {
    // Embedded attachments keep blockRows at 1, so every row runs the single insert.
    if (con.isRemote()) blockRows = rowsPerBlock(rowsPerCall);
}

// As many rows as asked for, while the block's message and text stay well
// inside the engine's 64 KB limits.
std::size_t BatchInsert::Impl::rowsPerBlock(std::size_t wanted) {
    fb::Session& s = *single.impl_->session;
    fb::Ref<IMessageMetadata> in(single.impl_->stmt->getInputMetadata(s.st()));
    s.check(insertSql);
    // Each check reports a failure of the call just before it. The size of one row's message is
    // the single insert's input length plus 8 bytes per column, and the text size is that of a
    // one-row block.
    const unsigned rowMessage = in->getMessageLength(s.st()) + 8 * static_cast<unsigned>(columns.size());
    s.check(insertSql);
    const std::size_t rowText = blockSql(1).size();
    std::size_t rows = std::max<std::size_t>(wanted, 1);
    rows = std::min<std::size_t>(rows, InputMessage::kMessageBudget / std::max(rowMessage, 1u));
    // Example: wanting 500 rows with 300 characters of one-row text gives at most 60000 / 300 =
    // 200 rows, lowered further if the message budget allows fewer.
    rows = std::min<std::size_t>(rows, 60000 / rowText);
    // A one-row text longer than 60000 characters divides to 0, and this raises it back to 1.
    return std::max<std::size_t>(rows, 1);
}

std::string BatchInsert::Impl::blockSql(std::size_t rows) const {
    std::string params, body;
    // For 2 rows of columns A and B, the parameters run P0_0, P0_1, P1_0, P1_1, and parameter r *
    // columns + c is the one that send fills.
    for (std::size_t r = 0; r < rows; ++r) {
        std::string values;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (!params.empty()) params += ", ";
            params += fmt::format("P{}_{} TYPE OF COLUMN {}.{} = ?", r, c, table, columns[c]);
            values += fmt::format("{}:P{}_{}", c ? ", " : "", r, c);
        }
        body += fmt::format("  insert into {} ({}) values ({});\n", table, fmt::join(columns, ", "), values);
    }
    return fmt::format("execute block ({})\nas begin\n{}end", params, body);
}

Statement& BatchInsert::Impl::block(std::size_t rows) {
    auto it = blocks.find(rows);
    if (it == blocks.end()) it = blocks.emplace(rows, Statement(con, blockSql(rows), false)).first;
    return it->second;
}

void BatchInsert::Impl::insertOne(Transaction& tx, const std::vector<Value>& row, std::uint64_t number) {
    try {
        for (std::size_t c = 0; c < row.size(); ++c) single.set(c, row[c]);
        single.impl_->run(tx);
    } catch (const DbError& e) {
        // Keeps the statement and location of the original error and adds the table and the row's
        // number from add().
        throw DbError(fmt::format("Tabela {}, linha {}: {}", table, number, e.what()), e.statement(), e.location());
    }
}

void BatchInsert::Impl::send(Transaction& tx) {
    // Example: after 250 rows with 50 queued, the queued rows are numbers 201 to 250.
    const std::uint64_t first = added - pending.size() + 1;
    std::vector<std::vector<Value>> rows;
    rows.swap(pending);  // nothing is sent twice, whatever happens below
    // A single row uses the plain insert rather than a one-row block.
    if (rows.size() == 1) {
        insertOne(tx, rows[0], first);
        return;
    }
    Statement& s = block(rows.size());
    try {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < columns.size(); ++c) s.set(r * columns.size() + c, rows[r][c]);
        s.impl_->run(tx);
        return;
    } catch (const DbError& e) {
        // The block was undone as a whole. Row by row, the rows before the bad
        // one go in and the error names it, as on an embedded attachment.
        for (std::size_t r = 0; r < rows.size(); ++r) insertOne(tx, rows[r], first + r);
        throw DbError(fmt::format("Tabela {}, linhas {} a {}: {}", table, first, first + rows.size() - 1, e.what()),
                      e.statement(), e.location());
    }
}

BatchInsert::BatchInsert(Connection& con, std::string table, std::vector<std::string> columns, std::size_t rowsPerCall)
    : impl_(std::make_unique<Impl>(con, std::move(table), std::move(columns), rowsPerCall)) {}

BatchInsert::BatchInsert(BatchInsert&&) noexcept = default;
BatchInsert::~BatchInsert() = default;

void BatchInsert::add(Transaction& tx, std::vector<Value> row) {
    Impl& b = *impl_;
    // A row with the wrong column count is refused before it is numbered, so the next row reuses
    // its number.
    if (row.size() != b.columns.size()) {
        throw DbError(fmt::format("Tabela {}, linha {}: {} valores para {} colunas", b.table, b.added + 1, row.size(),
                                  b.columns.size()),
                      b.insertSql, b.con.location());
    }
    ++b.added;
    if (b.blockRows <= 1) {
        b.insertOne(tx, row, b.added);
        return;
    }
    b.pending.push_back(std::move(row));
    // Sends the queue once it holds blockRows rows; on an error the queue is already emptied.
    if (b.pending.size() >= b.blockRows) b.send(tx);
}

void BatchInsert::flush(Transaction& tx) {
    // Does nothing when no rows are waiting.
    if (!impl_->pending.empty()) impl_->send(tx);
}

std::size_t BatchInsert::pending() const { return impl_->pending.size(); }

}  // namespace sped::db
