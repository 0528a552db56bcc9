/*
 * Turns each Value alternative into text and parses decimal and floating text back, with '.' as
 * the point and dates as year-month-day. valueText dispatches on the alternative to the per-type
 * formatters, and timestampText joins dateText and timeText.
 */
#include "db/ValueText.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

namespace sped::db {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string decimalText(const Decimal& d) {
    // A zero or negative scale is an integer times a power of ten. For example, raw 5 with scale
    // -2 gives "500", while zero stays "0" with no zeros added.
    if (d.scale <= 0) {
        std::string s = fmt::format("{}", d.raw);
        if (d.raw != 0) s.append(static_cast<std::size_t>(-d.scale), '0');
        return s;
    }
    const bool negative = d.raw < 0;
    // Unsigned so that INT64_MIN has a magnitude too.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(d.raw) : static_cast<unsigned long long>(d.raw);
    std::string digits = fmt::format("{}", magnitude);
    const auto scale = static_cast<std::size_t>(d.scale);
    // Pads so that at least one digit stays before the point: raw 5 with scale 3 becomes "0005",
    // then "0.005".
    if (digits.size() <= scale) digits.insert(0, scale - digits.size() + 1, '0');
    digits.insert(digits.size() - scale, 1, '.');
    return negative ? "-" + digits : digits;
}

std::string dateText(Dia d) {
    const std::chrono::year_month_day ymd{d};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day()));
}

std::string timeText(DataHora t) {
    // Flooring to days keeps the remainder between zero and one day, even before the epoch. The
    // divisors take the count as milliseconds, so 47107250 gives "13:05:07.250".
    const auto ms = (t - std::chrono::floor<std::chrono::days>(t)).count();
    return fmt::format("{:02}:{:02}:{:02}.{:03}", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

std::string timestampText(DataHora t) { return dateText(std::chrono::floor<std::chrono::days>(t)) + " " + timeText(t); }

std::string doubleText(double v) { return fmt::format("{}", v); }

std::string valueText(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t i) const { return fmt::format("{}", i); }
        std::string operator()(double d) const { return doubleText(d); }
        std::string operator()(const Decimal& d) const { return decimalText(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(Dia d) const { return dateText(d); }
        std::string operator()(DataHora t) const { return timestampText(t); }
    };
    return std::visit(Visitor{}, v);
}

const char* valueKind(const Value& v) {
    static const char* const kinds[] = {"NULL", "inteiro", "double", "decimal", "texto", "data", "data e hora"};
    // Indexed by the alternative's position, so the names must follow the order of Value's
    // alternatives.
    return kinds[v.index()];
}

std::optional<Decimal> parseDecimal(std::string_view text) {
    std::string_view s = trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t raw = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (char c : s) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        // Eighteen digits stay below the int64 limit, so raw cannot overflow; leading and
        // fractional zeros count toward the limit too.
        if (++digits > 18) return std::nullopt;
        raw = raw * 10 + (c - '0');
        if (point) ++scale;
    }
    if (digits == 0) return std::nullopt;
    // "-12.340" gives raw -12340 with scale 3. A lone "." or sign has no digits and gives nullopt,
    // and a second point fails as a non-digit.
    return Decimal{negative ? -raw : raw, scale};
}

std::optional<double> parseDouble(std::string_view text) {
    std::string_view s = trim(text);
    // from_chars accepts no leading '+', so it is stripped here first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

}  // namespace sped::db
