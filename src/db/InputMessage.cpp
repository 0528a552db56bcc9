/*
 * Builds and fills the input message that a prepared statement executes with. The constructor
 * copies the declared parameter types and gives each slot a starting wire type: text as VARCHAR,
 * exact numbers as BIGINT at the declared scale, and floats as DOUBLE. Before each execution,
 * bind() picks a slot per value (choose) and, when the total is over budget, moves large text-BLOB
 * values out of the message (fitBudget). It rebuilds metadata, offsets and buffer only when a slot
 * changed (relayout). It then writes each value and its NULL flag (fill), creating real BLOBs
 * through writeBlob.
 */
#include "db/InputMessage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "db/ValueText.h"

namespace sped::db {

using namespace Firebird;

namespace {

// Coarse groups of SQL types; initialSlot and choose decide per group.
enum class Kind { Text, Blob, Exact, Float, Date, Time, Timestamp, Boolean, Other };

Kind kindOf(unsigned type) {
    switch (type) {
        case SQL_TEXT:
        case SQL_VARYING:
            return Kind::Text;
        case SQL_BLOB:
            return Kind::Blob;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            return Kind::Exact;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Kind::Float;
        case SQL_TYPE_DATE:
            return Kind::Date;
        case SQL_TYPE_TIME:
            return Kind::Time;
        case SQL_TIMESTAMP:
            return Kind::Timestamp;
        case SQL_BOOLEAN:
            return Kind::Boolean;
        default:
            return Kind::Other;
    }
}

// Character set given to slots that carry raw bytes, such as BLOBs that are not text.
constexpr unsigned kOctets = 1;

// Grows only when needed, in powers of two from 64 capped at kMaxVarchar, so a text that grows
// slowly rarely forces a relayout. A current 64 with a 100-byte value becomes 128; a 50-byte value
// keeps 64.
unsigned capacityFor(std::size_t length, unsigned current) {
    if (length <= current) return current;
    unsigned c = 64;
    while (c < length) c *= 2;
    return std::min(c, InputMessage::kMaxVarchar);
}

// Bytes the slot takes in the message, with room for alignment and its NULL flag.
unsigned footprint(const ParamSlot& s) { return s.length + (s.type == SQL_VARYING ? 2 : 0) + 10; }

template <class T>
void store(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// The value as a scaled integer at `places` decimals, half away from zero.
std::int64_t exactValue(const Value& v, int places) {
    // Integers go through Decimal at scale 0: at 2 places, 7 becomes 700, with the same overflow
    // check.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return Decimal{*i, 0}.scaledTo(places);
    if (const auto* d = std::get_if<Decimal>(&v)) return d->scaledTo(places);
    const double x = std::get<double>(v);
    if (!std::isfinite(x)) throw std::overflow_error("not finite");
    // Through the shortest decimal text, so that 2.675 rounds as the 2.675 it was written as.
    if (const auto dec = parseDecimal(doubleText(x))) return dec->scaledTo(places);
    // Used only when the text does not parse: x times 10^places, rounded, and refused from about
    // 9.2e18, the int64 limit.
    const double scaled = std::round(x * static_cast<double>(Decimal::power10(places)));
    if (std::fabs(scaled) >= 9.2e18) throw std::overflow_error("out of range");
    return static_cast<std::int64_t>(scaled);
}

double floatValue(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<Decimal>(&v)) return d->toDouble();
    return std::get<double>(v);
}

DataHora timeValue(const Value& v) {
    if (const auto* d = std::get_if<Dia>(&v)) return DataHora{*d};
    return std::get<DataHora>(v);
}

}  // namespace

// Takes its own reference to the declared metadata, which declaredMeta_ then releases.
InputMessage::InputMessage(fb::Session& session, IMessageMetadata* declared) : session_(session) {
    declared->addRef();
    declaredMeta_.reset(declared);
    auto* st = session_.st();
    const unsigned n = declared->getCount(st);
    session_.check();
    for (unsigned i = 0; i < n; ++i) {
        declared_.push_back(ParamSlot{declared->getType(st, i), declared->getSubType(st, i), declared->getLength(st, i),
                                      declared->getScale(st, i), declared->getCharSet(st, i)});
        session_.check();
    }
    for (const ParamSlot& d : declared_) current_.push_back(initialSlot(d));
    wanted_ = current_;
    texts_.resize(n);
    scratch_.resize(n);
    relayout({});
}

ParamSlot InputMessage::initialSlot(const ParamSlot& d) const {
    switch (kindOf(d.type)) {
        case Kind::Text:
            // Text starts at the declared length (at least 1) in the declared character set.
            return ParamSlot{SQL_VARYING, 0, std::max(d.length, 1u), 0, d.charset};
        case Kind::Blob:
            // The character set is looked up when a value arrives.
            return ParamSlot{SQL_VARYING, 0, 64, 0, kOctets};
        case Kind::Exact:
            // Every exact type goes as BIGINT at the declared scale, so SMALLINT and INTEGER take
            // the same path in fill.
            return ParamSlot{SQL_INT64, 0, 8, d.scale, 0};
        case Kind::Float:
            return ParamSlot{SQL_DOUBLE, 0, 8, 0, 0};
        default:
            return d;
    }
}

ParamSlot InputMessage::choose(std::size_t i, const Value& v, std::string_view& text, std::string& scratch,
                               const std::vector<std::string>& labels, const std::string& sql) {
    const ParamSlot& d = declared_[i];
    const ParamSlot& cur = current_[i];
    const Kind kind = kindOf(d.type);
    text = {};
    // NULL keeps the current slot, so it never forces a relayout; fill then writes only the flag.
    if (std::holds_alternative<std::monostate>(v)) return cur;

    const bool isString = std::holds_alternative<std::string>(v);
    // Untyped parameters ("? is null") take text too: the engine decides.
    if (kind == Kind::Text || kind == Kind::Blob || kind == Kind::Other || isString) {
        if (isString) {
            text = std::get<std::string>(v);
        } else {
            scratch = valueText(v);
            text = scratch;
        }
        // Capacity to grow from: the current VARCHAR length, or 32 when the slot held another
        // type, which a text of up to 32 bytes keeps.
        const unsigned held = cur.type == SQL_VARYING ? cur.length : 32;
        if (kind == Kind::Blob) {
            // A BLOB value longer than a VARCHAR can hold goes as a real BLOB. Shorter ones ride
            // inline, in the session's character set for text BLOBs and as octets otherwise.
            if (text.size() > kMaxVarchar) return ParamSlot{SQL_BLOB, d.subType, 8, 0, d.charset};
            const unsigned cs = d.subType == isc_blob_text ? session_.charsetId() : kOctets;
            return ParamSlot{SQL_VARYING, 0, capacityFor(text.size(), held), 0, cs};
        }
        // Text parameters have no BLOB fallback, so beyond kMaxVarchar they fail.
        if (text.size() > kMaxVarchar) {
            throw DbError(fmt::format("Parâmetro {}: texto de {} bytes excede o limite de {} do tipo {}", labels[i],
                                      text.size(), kMaxVarchar, fb::sqlTypeName(d.type, d.scale, d.subType, d.length)),
                          sql, session_.location());
        }
        // Text the engine parses into a number or date needs no particular character set.
        const unsigned cs = kind == Kind::Text ? d.charset : 0;
        return ParamSlot{SQL_VARYING, 0, capacityFor(text.size(), held), 0, cs};
    }

    // Numbers fit exact and float slots, only int64 fits BOOLEAN, and Dia or DataHora fit date,
    // time or timestamp slots. Any other pairing ends in conversionError.
    const bool isNumber = std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v) ||
                          std::holds_alternative<Decimal>(v);
    switch (kind) {
        case Kind::Exact:
            if (isNumber) return ParamSlot{SQL_INT64, 0, 8, d.scale, 0};
            break;
        case Kind::Float:
            if (isNumber) return ParamSlot{SQL_DOUBLE, 0, 8, 0, 0};
            break;
        case Kind::Boolean:
            if (std::holds_alternative<std::int64_t>(v)) return ParamSlot{SQL_BOOLEAN, 0, 1, 0, 0};
            break;
        case Kind::Date:
            if (!isNumber) return ParamSlot{SQL_TYPE_DATE, 0, 4, 0, 0};
            break;
        case Kind::Time:
            if (!isNumber) return ParamSlot{SQL_TYPE_TIME, 0, 4, 0, 0};
            break;
        case Kind::Timestamp:
            if (!isNumber) return ParamSlot{SQL_TIMESTAMP, 0, 8, 0, 0};
            break;
        default:
            break;
    }
    conversionError(i, v, labels, sql);
}

void InputMessage::conversionError(std::size_t i, const Value& v, const std::vector<std::string>& labels,
                                   const std::string& sql) const {
    const ParamSlot& d = declared_[i];
    throw DbError(fmt::format("Parâmetro {}: não é possível converter {} \"{}\" para {}", labels[i], valueKind(v),
                              valueText(v), fb::sqlTypeName(d.type, d.scale, d.subType, d.length)),
                  sql, session_.location());
}

// Sums the footprints. While the total is over kMessageBudget, it turns the largest inline
// text-BLOB VARCHAR into a real BLOB, one at a time; on ties the lowest index goes first.
void InputMessage::fitBudget() {
    unsigned total = 0;
    for (const ParamSlot& s : wanted_) total += footprint(s);
    while (total > kMessageBudget) {
        // Move the largest text BLOB value out of the message into a real BLOB.
        std::size_t best = wanted_.size();
        for (std::size_t i = 0; i < wanted_.size(); ++i) {
            if (kindOf(declared_[i].type) != Kind::Blob || wanted_[i].type != SQL_VARYING) continue;
            if (best == wanted_.size() || wanted_[i].length > wanted_[best].length) best = i;
        }
        if (best == wanted_.size()) return;  // nothing left to move; the engine judges the rest
        total -= footprint(wanted_[best]);
        const ParamSlot& d = declared_[best];
        wanted_[best] = ParamSlot{SQL_BLOB, d.subType, 8, 0, d.charset};
        total += footprint(wanted_[best]);
    }
}

// Builds metadata from the declared one with every wanted slot's type, subtype, length, scale and
// charset. It then reads the offsets and allocates a zeroed buffer, and current_ becomes the
// layout in force.
void InputMessage::relayout(const std::string& sql) {
    auto* st = session_.st();
    fb::Ref<IMetadataBuilder> builder(declaredMeta_->getBuilder(st));
    session_.check(sql);
    for (unsigned i = 0; i < wanted_.size(); ++i) {
        const ParamSlot& s = wanted_[i];
        builder->setType(st, i, s.type);
        builder->setSubType(st, i, s.subType);
        builder->setLength(st, i, s.length);
        builder->setScale(st, i, s.scale);
        builder->setCharSet(st, i, s.charset);
        session_.check(sql);
    }
    meta_.reset(builder->getMetadata(st));
    session_.check(sql);
    offsets_.resize(wanted_.size());
    nullOffsets_.resize(wanted_.size());
    for (unsigned i = 0; i < wanted_.size(); ++i) {
        offsets_[i] = meta_->getOffset(st, i);
        nullOffsets_[i] = meta_->getNullOffset(st, i);
    }
    buffer_.assign(meta_->getMessageLength(st), 0);
    session_.check(sql);
    current_ = wanted_;
}

void InputMessage::bind(const std::vector<Value>& values, ITransaction* tra, const std::vector<std::string>& labels,
                        const std::string& sql) {
    // Every slot is chosen before the single relayout, so fill writes to offsets that match all
    // slots. values needs one entry per declared parameter.
    for (std::size_t i = 0; i < declared_.size(); ++i)
        wanted_[i] = choose(i, values[i], texts_[i], scratch_[i], labels, sql);
    fitBudget();
    if (wanted_ != current_) relayout(sql);
    for (std::size_t i = 0; i < declared_.size(); ++i) fill(i, values[i], texts_[i], tra, labels, sql);
}

void InputMessage::fill(std::size_t i, const Value& v, std::string_view text, ITransaction* tra,
                        const std::vector<std::string>& labels, const std::string& sql) {
    const bool null = std::holds_alternative<std::monostate>(v);
    // The NULL flag is -1 for NULL and 0 otherwise, rewritten on every bind.
    store<short>(buffer_.data() + nullOffsets_[i], null ? -1 : 0);
    if (null) return;
    unsigned char* at = buffer_.data() + offsets_[i];
    const ParamSlot& s = current_[i];
    try {
        switch (s.type) {
            case SQL_VARYING:
                // A length prefix, then the bytes; choose sized the slot to at least this text's
                // length.
                store<std::uint16_t>(at, static_cast<std::uint16_t>(text.size()));
                std::memcpy(at + 2, text.data(), text.size());
                break;
            case SQL_BLOB:
                writeBlob(text, reinterpret_cast<ISC_QUAD*>(at), tra, sql);
                break;
            case SQL_INT64:
                // The engine's scale is negative, so -s.scale gives the places: for NUMERIC(9, 2),
                // 1.5 is stored as 150.
                store<ISC_INT64>(at, exactValue(v, -s.scale));
                break;
            case SQL_DOUBLE:
                store<double>(at, floatValue(v));
                break;
            case SQL_BOOLEAN:
                store<FB_BOOLEAN>(at, std::get<std::int64_t>(v) != 0 ? FB_TRUE : FB_FALSE);
                break;
            case SQL_TYPE_DATE:
                store<ISC_DATE>(at, fb::toIscDate(std::chrono::floor<std::chrono::days>(timeValue(v))));
                break;
            case SQL_TYPE_TIME:
                // Keeps only the time of day, in units of 1/10000 s.
                store<ISC_TIME>(at, fb::toIscTimestamp(timeValue(v)).timestamp_time);
                break;
            case SQL_TIMESTAMP:
                store<ISC_TIMESTAMP>(at, fb::toIscTimestamp(timeValue(v)));
                break;
            default:
                conversionError(i, v, labels, sql);
        }
    } catch (const std::overflow_error&) {
        const ParamSlot& d = declared_[i];
        throw DbError(fmt::format("Parâmetro {}: valor {} fora do limite de {}", labels[i], valueText(v),
                                  fb::sqlTypeName(d.type, d.scale, d.subType, d.length)),
                      sql, session_.location());
    }
}

// Creates a BLOB in the transaction and writes the text in 32 KiB segments. The engine fills id,
// which the message then carries.
void InputMessage::writeBlob(std::string_view text, ISC_QUAD* id, ITransaction* tra, const std::string& sql) {
    auto* st = session_.st();
    IBlob* blob = session_.attachment()->createBlob(st, tra, id, 0, nullptr);
    session_.check(sql);
    constexpr std::size_t kSegment = 32768;
    for (std::size_t pos = 0; pos < text.size(); pos += kSegment) {
        const std::size_t n = std::min(kSegment, text.size() - pos);
        blob->putSegment(st, static_cast<unsigned>(n), text.data() + pos);
        if (session_.status().failed()) {
            // The error is captured before cancelling, which uses its own status. A cancel that
            // succeeds releases the interface; a failed one leaves the release to this code.
            DbError error = session_.error(sql);
            fb::Status cleanup;
            blob->cancel(cleanup.get());
            if (cleanup.failed()) blob->release();
            throw error;
        }
    }
    blob->close(st);  // releases the interface when it succeeds
    if (session_.status().failed()) {
        DbError error = session_.error(sql);
        // The close failed, so the interface is still held here.
        blob->release();
        throw error;
    }
}

}  // namespace sped::db
