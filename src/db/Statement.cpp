/*
 * Prepares SQL statements on a session and runs them, either as commands or as row sources for a
 * Cursor. Statement is a handle around a shared Impl: the Impl holds the prepared statement, the
 * input message, the parameter values with their labels, and the output layouts. A Cursor keeps
 * its own reference to that Impl. Parameters set by name or position are stored in values and only
 * bound when run() executes. Before each execute or open, any cursor still open on this statement
 * is closed first, so at most one is active at a time.
 */
#include <fmt/format.h>

#include "db/Impl.h"

namespace sped::db {

using namespace Firebird;

Statement::Impl::Impl(fb::Session& s, std::string_view text, bool namedParameters)
    : session(&s), sql(text), statsEntry(stats::entryFor(sql)) {
    if (statsEntry) stats::count(statsEntry->prepares);
    if (namedParameters) {
        params = parseNamedParameters(sql);
    } else {
        params.sql = sql;
    }
    auto* st = s.st();
    // Named parameters are replaced by positional ones in params.sql, and that rewritten text is
    // what the engine prepares. The original text is kept in sql for errors and statistics.
    stmt.reset(s.attachment()->prepare(st, s.prepareTransaction(), 0, params.sql.c_str(), 3,
                                       IStatement::PREPARE_PREFETCH_METADATA));
    s.check(sql);
    type = stmt->getType(st);
    s.check(sql);

    fb::Ref<IMessageMetadata> in(stmt->getInputMetadata(st));
    s.check(sql);
    const unsigned inCount = in->getCount(st);
    s.check(sql);
    // Positions as the engine counts them; errors name a parameter by its
    // name, or by its position when it has none.
    labels.resize(inCount);
    for (std::size_t i = 0; i < inCount; ++i) labels[i] = fmt::format("{}", i);
    // Example: if params.where lists positions 0 and 1 for the name x, both labels become ":x",
    // and unnamed positions keep their number. Positions at or past inCount are skipped.
    for (std::size_t k = 0; k < params.names.size(); ++k)
        for (std::size_t pos : params.where[k])
            if (pos < inCount) labels[pos] = ":" + params.names[k];
    values.resize(inCount);
    // A statement with no parameters has no input message, and run() then passes null metadata and
    // buffer.
    if (inCount > 0) input = std::make_unique<InputMessage>(s, in.get());

    outDeclared.reset(stmt->getOutputMetadata(st));
    s.check(sql);
    outCount = outDeclared->getCount(st);
    s.check(sql);
}

void Statement::Impl::closeActiveCursor() {
    if (activeCursor) activeCursor->close();  // clears activeCursor
}

bool Statement::Impl::isSelect() const {
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

// The two layouts are cached in separate slots, each built the first time it is asked for. A
// cursor can use the BLOB-as-text one and fall back to the native one without rebuilding either.
const OutputLayout& Statement::Impl::layout(bool blobsAsText) {
    auto& slot = blobsAsText ? fastLayout : nativeLayout;
    if (!slot) slot = OutputLayout::build(*session, outDeclared.get(), blobsAsText, sql);
    return *slot;
}

void Statement::Impl::run(Transaction& tx) {
    const stats::Timer timer(statsEntry);
    if (statsEntry) stats::count(statsEntry->executions);
    ITransaction* tra = tx.impl_->get();
    closeActiveCursor();
    // Values are bound into the input message only now, against this transaction, so they may
    // change freely between executions.
    if (input) input->bind(values, tra, labels, sql);
    IMessageMetadata* inMeta = input ? input->metadata() : nullptr;
    unsigned char* inBuf = input ? input->buffer() : nullptr;
    auto* st = session->st();
    if (outCount > 0) {
        // "execute procedure" and "returning": the row is read and dropped.
        const OutputLayout& out = layout(false);
        std::vector<unsigned char> row(out.length);
        stmt->execute(st, tra, inMeta, inBuf, out.meta.get(), row.data());
    } else {
        stmt->execute(st, tra, inMeta, inBuf, nullptr, nullptr);
    }
    session->check(sql);
}

std::int64_t Statement::Impl::affectedRows() {
    const ISC_UINT64 n = stmt->getAffectedRecords(session->st());
    session->check(sql);
    return static_cast<std::int64_t>(n);
}

Statement::Statement(Connection& con, std::string_view sql) : Statement(con, sql, true) {}

Statement::Statement(Connection& con, std::string_view sql, bool namedParameters)
    : impl_(std::make_shared<Impl>(*con.impl_->session, sql, namedParameters)) {}

Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Statement& Statement::set(std::string_view name, const Value& v) {
    const std::size_t k = impl_->params.find(name);
    // find() returns names.size() when the name is unknown.
    if (k == impl_->params.names.size()) {
        throw DbError(fmt::format("Parâmetro \":{}\" não existe no comando", name), impl_->sql,
                      impl_->session->location());
    }
    // A name used several times in the SQL sets every position where it occurs.
    for (std::size_t pos : impl_->params.where[k]) set(pos, v);
    return *this;
}

Statement& Statement::set(std::size_t index, const Value& v) {
    if (index >= impl_->values.size()) {
        throw DbError(fmt::format("Parâmetro {} não existe no comando (são {})", index, impl_->values.size()),
                      impl_->sql, impl_->session->location());
    }
    impl_->values[index] = v;
    return *this;
}

Statement& Statement::setNull(std::string_view name) { return set(name, Value{}); }

void Statement::clearParameters() {
    for (Value& v : impl_->values) v = std::monostate{};
}

std::size_t Statement::parameterCount() const { return impl_->values.size(); }

const std::vector<std::string>& Statement::parameterNames() const { return impl_->params.names; }

std::int64_t Statement::execute(Transaction& tx) {
    // Queries must go through open(), because execute() would drop their rows.
    if (impl_->isSelect()) {
        throw DbError("Consulta executada como comando: use open() para ler as linhas", impl_->sql,
                      impl_->session->location());
    }
    impl_->run(tx);
    return impl_->affectedRows();
}

Cursor Statement::open(Transaction& tx) {
    Impl& s = *impl_;
    // A non-select that returns output, such as "execute procedure" or "returning", may also be
    // opened as a cursor.
    if (!s.isSelect() && s.outCount == 0) {
        throw DbError("O comando não devolve linhas: use execute()", s.sql, s.session->location());
    }
    ITransaction* tra = tx.impl_->get();
    s.closeActiveCursor();
    return Cursor(std::make_unique<Cursor::Impl>(impl_, tra));
}

const std::string& Statement::sql() const { return impl_->sql; }

std::int64_t scalarInt(Connection& con, Transaction& tx, std::string_view sql) {
    Statement s(con, sql);
    Cursor c = s.open(tx);
    // Only the first row's first column is read; any further rows are ignored.
    if (!c.next()) throw DbError("A consulta não devolveu nenhuma linha", std::string(sql), con.location());
    return c.getInt(0);
}

}  // namespace sped::db
