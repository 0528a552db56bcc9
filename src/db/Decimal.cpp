#include <limits>
#include <stdexcept>

#include "db/Database.h"

namespace sped::db {

namespace {

// Index n holds 10^n, up to 10^18, the largest power that fits in int64_t.
constexpr std::int64_t kPowers[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000,
                                    10000000000000000,
                                    100000000000000000,
                                    1000000000000000000};

}  // namespace

std::int64_t Decimal::power10(int n) {
    if (n < 0 || n > 18) throw std::overflow_error("Decimal: escala fora do limite");
    return kPowers[n];
}

double Decimal::toDouble() const {
    if (scale >= 0) return static_cast<double>(raw) / static_cast<double>(power10(scale));
    // A negative scale multiplies: raw 5 at scale -2 is 500.0.
    return static_cast<double>(raw) * static_cast<double>(power10(-scale));
}

std::int64_t Decimal::scaledTo(int places) const {
    if (places >= scale) {
        // Widening: raw 1234 at scale 2 to 4 places multiplies by 100, giving 123400. A product
        // that overflows throws.
        const std::int64_t factor = power10(places - scale);
        std::int64_t out = 0;
        if (__builtin_mul_overflow(raw, factor, &out)) throw std::overflow_error("Decimal: valor fora do limite");
        return out;
    }
    const std::int64_t divisor = power10(scale - places);
    // Division truncates toward zero. Raw 12345 at scale 3 to 2 places gives quotient 1234 and
    // remainder 5; since 10 - 5 <= 5, the result is 1235. Raw -12345 gives -1234 and -5, which
    // becomes -1235.
    const std::int64_t quotient = raw / divisor;
    const std::int64_t remainder = raw % divisor;
    // Half away from zero: compare twice the remainder's magnitude with the divisor
    // (divisor - |r| <= |r| avoids overflowing 2*|r|).
    const std::int64_t magnitude = remainder < 0 ? -remainder : remainder;
    if (divisor - magnitude <= magnitude) return raw < 0 ? quotient - 1 : quotient + 1;
    return quotient;
}

}  // namespace sped::db
