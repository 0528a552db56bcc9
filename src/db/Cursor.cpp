/*
 * Reads the rows of an executed statement and converts their columns to C++ values. A statement
 * that is not a select runs once, and its single output row is buffered. A select opens a result
 * set and fetches row by row into one buffer laid out by the statement's layout. When that layout
 * reads BLOBs as text and a value does not fit, the query is reopened with BLOBs read natively. A
 * running hash of the rows already delivered then checks that the replayed rows are the same. The
 * typed getters convert between the engine's types, return an empty or zero value for NULL and
 * throw DbError for conversions they do not support.
 */
#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "db/Impl.h"
#include "db/ValueText.h"
#include "support/Texto.h"

namespace sped::db {

using namespace Firebird;

namespace {

// memcpy lets values be read from any offset in the row buffer whatever their alignment.
template <class T>
T load(const unsigned char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The 64-bit FNV-1a offset basis, the starting hash for a cursor.
constexpr std::uint64_t kFnvBasis = 14695981039346656037ULL;

// FNV-1a: each byte is xor-ed in and then multiplied by the 64-bit FNV prime; feeding the previous
// hash back in makes the result depend on the order of columns and rows.
std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

bool isExact(unsigned type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }
bool isText(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

}  // namespace

Cursor::Impl::Impl(std::shared_ptr<Statement::Impl> statement, ITransaction* tx)
    : stmt(std::move(statement)), tra(tx), chain(kFnvBasis) {
    Statement::Impl& s = *stmt;
    const stats::Timer timer(s.statsEntry);
    if (s.statsEntry) stats::count(s.statsEntry->executions);
    auto* st = s.session->st();
    // Binds the statement's parameter values before execution, on the same transaction.
    if (s.input) s.input->bind(s.values, tra, s.labels, s.sql);
    IMessageMetadata* inMeta = s.input ? s.input->metadata() : nullptr;
    unsigned char* inBuf = s.input ? s.input->buffer() : nullptr;
    singleton = !s.isSelect();
    // Only a select not already marked blobsNative reads BLOBs as text; a singleton always reads
    // them natively, so it never needs the rerun.
    layout = &s.layout(!singleton && !s.blobsNative);
    buf.assign(layout->length, 0);
    if (singleton) {
        // One row, read at once; BLOBs natively so that nothing is executed twice.
        s.stmt->execute(st, tra, inMeta, inBuf, layout->meta.get(), buf.data());
    } else {
        rs = s.stmt->openCursor(st, tra, inMeta, inBuf, layout->meta.get(), 0);
    }
    s.session->check(s.sql);
    // The statement records this cursor only when a result set is open; a singleton's row is
    // already in buf.
    if (rs) s.activeCursor = this;
}

Cursor::Impl::~Impl() { close(); }

// Can be called twice: rs is cleared before closing, so a second call stops early. A failed close
// is followed by a release instead.
void Cursor::Impl::close() {
    onRow = false;
    finished = true;
    if (stmt->activeCursor == this) stmt->activeCursor = nullptr;
    if (!rs) return;
    IResultSet* r = rs;
    rs = nullptr;
    fb::Status status;
    r->close(status.get());
    if (status.failed()) r->release();
}

bool Cursor::Impl::next() {
    onRow = false;
    if (finished) return false;
    if (singleton) {
        // Example: delivered 0 hands out the buffered row; the next call sees 1 and ends the
        // cursor.
        if (delivered++ > 0) {
            finished = true;
            return false;
        }
        onRow = true;
        return true;
    }
    fb::Session& s = *stmt->session;
    const stats::Timer timer(stmt->statsEntry);
    for (;;) {
        const int r = rs->fetchNext(s.st(), buf.data());
        if (s.status().failed()) {
            // A text longer than its VARCHAR, or than any VARCHAR (64 KB or more).
            if (layout->blobsAsText && (s.status().has(isc_string_truncation) || s.status().has(isc_blob_truncation))) {
                reopenNative();
                continue;
            }
            s.fail(stmt->sql);
        }
        if (r == IStatus::RESULT_NO_DATA) {
            // Closing at the end frees the result set before the Cursor itself is destroyed.
            close();
            return false;
        }
        ++delivered;
        if (stmt->statsEntry) stats::count(stmt->statsEntry->rows);
        // The hash is kept only while in text mode, the only mode that can need a replay.
        if (layout->blobsAsText) chain = rowHash(chain);
        onRow = true;
        return true;
    }
}

// A BLOB did not fit its VARCHAR. Run the query again with BLOBs read natively,
// skip the rows already handed out and make sure they are the same rows.
void Cursor::Impl::reopenNative() {
    fb::Session& s = *stmt->session;
    // Set on the statement, so later cursors of this statement open with native BLOBs from the
    // start.
    stmt->blobsNative = true;
    {
        IResultSet* old = rs;
        rs = nullptr;
        fb::Status status;
        old->close(status.get());
        if (status.failed()) old->release();
    }
    layout = &stmt->layout(false);
    buf.assign(layout->length, 0);
    IMessageMetadata* inMeta = stmt->input ? stmt->input->metadata() : nullptr;
    unsigned char* inBuf = stmt->input ? stmt->input->buffer() : nullptr;
    rs = stmt->stmt->openCursor(s.st(), tra, inMeta, inBuf, layout->meta.get(), 0);
    s.check(stmt->sql);
    stmt->activeCursor = this;
    std::uint64_t h = kFnvBasis;
    // Replays the delivered rows, hashing them as it goes; a shorter result stops the replay early
    // with a hash that covers fewer rows.
    for (std::uint64_t k = 0; k < delivered; ++k) {
        const int r = rs->fetchNext(s.st(), buf.data());
        s.check(stmt->sql);
        if (r == IStatus::RESULT_NO_DATA) break;
        h = rowHash(h);
    }
    // A different hash means the rows read again differ from those already handed out, so reading
    // is abandoned rather than mixing two versions of the data.
    if (h != chain) {
        throw DbError("Os dados da consulta mudaram durante a leitura de um texto longo; repita a operação", stmt->sql,
                      s.location());
    }
}

std::uint64_t Cursor::Impl::rowHash(std::uint64_t h) const {
    for (const OutColumn& c : layout->columns) {
        // The null flag is hashed as well, so a NULL and an empty text give different hashes.
        const unsigned char isNull = null(c) ? 1 : 0;
        h = fnv(h, &isNull, 1);
        if (isNull) continue;
        // Only the used length of a VARYING counts, and a BLOB counts by its content, not its id,
        // so a text-mode row and its native replay hash the same when their contents match.
        if (c.type == SQL_VARYING) {
            const auto n = load<std::uint16_t>(data(c));
            h = fnv(h, data(c) + 2, n);
        } else if (c.type == SQL_BLOB) {
            const std::string text = readBlob(c);
            h = fnv(h, text.data(), text.size());
        } else {
            h = fnv(h, data(c), c.length);
        }
    }
    return h;
}

const OutColumn& Cursor::Impl::column(std::size_t i) const {
    // The cursor is on a row only after next() returned true; column access is refused before that
    // and after the end.
    if (!onRow) throw DbError("O cursor não está posicionado em uma linha", stmt->sql, stmt->session->location());
    if (i >= layout->columns.size()) {
        throw DbError(fmt::format("Coluna {} não existe na consulta (são {})", i, layout->columns.size()), stmt->sql,
                      stmt->session->location());
    }
    return layout->columns[i];
}

// The engine's null indicator is a short, and any non-zero value means NULL.
bool Cursor::Impl::null(const OutColumn& c) const { return load<short>(buf.data() + c.nullOffset) != 0; }

std::string Cursor::Impl::readBlob(const OutColumn& c) const {
    fb::Session& s = *stmt->session;
    auto id = load<ISC_QUAD>(data(c));
    IBlob* blob = s.attachment()->openBlob(s.st(), tra, &id, 0, nullptr);
    s.check(stmt->sql);
    std::string text;
    // Reads the BLOB in 32 KB segments and appends them until the engine reports no more data.
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(s.st(), sizeof chunk, chunk, &got);
        if (s.status().failed()) {
            // The error is taken from the status before the interface is released.
            DbError error = s.error(stmt->sql);
            blob->release();
            throw error;
        }
        if (r == IStatus::RESULT_NO_DATA) break;
        text.append(chunk, got);
    }
    blob->close(s.st());  // releases the interface when it succeeds
    if (s.status().failed()) {
        DbError error = s.error(stmt->sql);
        blob->release();
        throw error;
    }
    return text;
}

void Cursor::Impl::typeError(const OutColumn& c, const char* wanted) const {
    throw DbError(fmt::format("Coluna {}: não é possível ler {} como {}", c.name,
                              fb::sqlTypeName(c.type, c.scale, c.subType, c.length), wanted),
                  stmt->sql, stmt->session->location());
}

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

bool Cursor::next() { return impl_->next(); }

void Cursor::close() { impl_->close(); }

std::size_t Cursor::columnCount() const { return impl_->layout->columns.size(); }

const std::string& Cursor::columnName(std::size_t i) const {
    const auto& columns = impl_->layout->columns;
    if (i >= columns.size()) {
        throw DbError(fmt::format("Coluna {} não existe na consulta (são {})", i, columns.size()), impl_->stmt->sql,
                      impl_->stmt->session->location());
    }
    return columns[i].name;
}

bool Cursor::hasColumn(std::string_view name) const {
    for (const OutColumn& c : impl_->layout->columns)
        if (IguaisSemCaixa(c.name, name) || IguaisSemCaixa(c.field, name)) return true;
    return false;
}

std::size_t Cursor::columnIndex(std::string_view name) const {
    const auto& columns = impl_->layout->columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (IguaisSemCaixa(columns[i].name, name)) return i;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (IguaisSemCaixa(columns[i].field, name)) return i;
    throw DbError(fmt::format("Coluna \"{}\" não existe na consulta", name), impl_->stmt->sql,
                  impl_->stmt->session->location());
}

bool Cursor::isNull(std::size_t i) const { return impl_->null(impl_->column(i)); }

// Returns an empty string for NULL. CHAR keeps its full padded length, VARCHAR uses its 2-byte
// length prefix and a BLOB is read whole; any other type is formatted from get().
std::string Cursor::getString(std::size_t i) const {
    const OutColumn& c = impl_->column(i);
    if (impl_->null(c)) return {};
    const unsigned char* p = impl_->data(c);
    switch (c.type) {
        case SQL_TEXT:
            return std::string(reinterpret_cast<const char*>(p), c.length);
        case SQL_VARYING:
            return std::string(reinterpret_cast<const char*>(p) + 2, load<std::uint16_t>(p));
        case SQL_BLOB:
            return impl_->readBlob(c);
        case SQL_TYPE_TIME:
            // Handled before the general case so that a TIME prints through timeText.
            return timeText(getTimestamp(i));
        default:
            return valueText(get(i));
    }
}

Decimal Cursor::getDecimal(std::size_t i) const {
    const OutColumn& c = impl_->column(i);
    if (impl_->null(c)) return {};
    const unsigned char* p = impl_->data(c);
    switch (c.type) {
        case SQL_SHORT:
            // The engine's scale is negative for decimals: a stored 12345 with scale -2, meaning
            // 123.45, becomes Decimal{12345, 2}.
            return Decimal{load<std::int16_t>(p), -c.scale};
        case SQL_LONG:
            return Decimal{load<std::int32_t>(p), -c.scale};
        case SQL_INT64:
            return Decimal{load<std::int64_t>(p), -c.scale};
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            // Floating values go through their text form, so the decimal holds the digits
            // doubleText prints rather than the exact binary value.
            if (auto d = parseDecimal(doubleText(getDouble(i)))) return *d;
            break;
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_BLOB:
            if (auto d = parseDecimal(getString(i))) return *d;
            break;
        default:
            break;
    }
    // Reached for unsupported types and for text that does not parse as a decimal; typeError
    // always throws.
    impl_->typeError(c, "número decimal");
}

std::int64_t Cursor::getInt(std::size_t i) const {
    const OutColumn& c = impl_->column(i);
    if (impl_->null(c)) return 0;
    // Exact numbers, text and BLOBs go through getDecimal and are scaled to zero decimal places; a
    // boolean reads as 1 or 0.
    if (isExact(c.type) || isText(c.type) || c.type == SQL_BLOB) return getDecimal(i).scaledTo(0);
    if (c.type == SQL_BOOLEAN) return load<FB_BOOLEAN>(impl_->data(c)) ? 1 : 0;
    if (c.type == SQL_FLOAT || c.type == SQL_DOUBLE || c.type == SQL_D_FLOAT) {
        const double v = std::round(getDouble(i));
        // 9.2e18 lies below the largest int64, about 9.22e18, so the cast cannot overflow; larger
        // or non-finite values fall through to typeError.
        if (std::fabs(v) < 9.2e18) return static_cast<std::int64_t>(v);
    }
    impl_->typeError(c, "inteiro");
}

double Cursor::getDouble(std::size_t i) const {
    const OutColumn& c = impl_->column(i);
    if (impl_->null(c)) return 0;
    const unsigned char* p = impl_->data(c);
    if (c.type == SQL_FLOAT) return load<float>(p);
    if (c.type == SQL_DOUBLE || c.type == SQL_D_FLOAT) return load<double>(p);
    // Exact numbers are converted through Decimal so that their scale is applied.
    if (isExact(c.type)) return getDecimal(i).toDouble();
    if (isText(c.type) || c.type == SQL_BLOB) {
        if (auto v = parseDouble(getString(i))) return *v;
    }
    impl_->typeError(c, "número");
}

Dia Cursor::getDate(std::size_t i) const {
    const OutColumn& c = impl_->column(i);
    if (impl_->null(c)) return {};
    if (c.type == SQL_TYPE_DATE) return fb::fromIscDate(load<ISC_DATE>(impl_->data(c)));
    // A timestamp is cut down to its day.
    if (c.type == SQL_TIMESTAMP) return std::chrono::floor<std::chrono::days>(getTimestamp(i));
    impl_->typeError(c, "data");
}

DataHora Cursor::getTimestamp(std::size_t i) const {
    const OutColumn& c = impl_->column(i);
    if (impl_->null(c)) return {};
    const unsigned char* p = impl_->data(c);
    if (c.type == SQL_TIMESTAMP) return fb::fromIscTimestamp(load<ISC_TIMESTAMP>(p));
    if (c.type == SQL_TYPE_DATE) return DataHora{fb::fromIscDate(load<ISC_DATE>(p))};
    // ISC_TIME counts ten-thousandths of a second, so 10:00 is 360000000 units, which becomes
    // 36000000 ms on DataHora's zero day; digits below a millisecond are dropped.
    if (c.type == SQL_TYPE_TIME) return DataHora{} + std::chrono::milliseconds{load<ISC_TIME>(p) / 10};
    impl_->typeError(c, "data e hora");
}

Value Cursor::get(std::size_t i) const {
    const OutColumn& c = impl_->column(i);
    if (impl_->null(c)) return {};
    switch (c.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // An integer column without scale comes back as a plain integer, and a scaled one as a
            // Decimal.
            if (c.scale == 0) return getDecimal(i).raw;
            return getDecimal(i);
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return getDouble(i);
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_BLOB:
            return getString(i);
        case SQL_TYPE_DATE:
            return getDate(i);
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIME:
            return getTimestamp(i);
        case SQL_BOOLEAN:
            return getInt(i);
        default:
            impl_->typeError(c, "valor");
    }
}

// The opt* getters tell NULL apart from the empty string or zero that the plain getters return for
// it.
std::optional<std::string> Cursor::optString(std::size_t i) const {
    if (isNull(i)) return std::nullopt;
    return getString(i);
}

std::optional<std::int64_t> Cursor::optInt(std::size_t i) const {
    if (isNull(i)) return std::nullopt;
    return getInt(i);
}

std::optional<double> Cursor::optDouble(std::size_t i) const {
    if (isNull(i)) return std::nullopt;
    return getDouble(i);
}

std::optional<DataHora> Cursor::optTimestamp(std::size_t i) const {
    if (isNull(i)) return std::nullopt;
    return getTimestamp(i);
}

}  // namespace sped::db
