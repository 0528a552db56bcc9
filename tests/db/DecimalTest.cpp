/*
 * Checks Decimal, an integer raw value with a count of decimal places. scaledTo rounds half away
 * from zero and throws overflow_error when scaling up no longer fits. Text conversion in ValueText
 * must round-trip, and date and timestamp formatting is checked too.
 */
#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/ValueText.h"

namespace sped::db {
namespace {

// One rescaling case: the input, the target number of places, and the expected raw result.
struct Scaling {
    Decimal d;
    int places;
    std::int64_t expected;
};

class DecimalScaling : public ::testing::TestWithParam<Scaling> {};

TEST_P(DecimalScaling, RoundsHalfAwayFromZero) {
    const Scaling& s = GetParam();
    EXPECT_EQ(s.d.scaledTo(s.places), s.expected) << s.d.raw << "e-" << s.d.scale << " at " << s.places;
}

// For example, 12345 at scale 3 is 12.345 and becomes 1235 at 2 places. 4999 at scale 4 rounds
// down to 0, and INT64_MAX at scale 18, about 9.22, gives 9.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalScaling,
                         ::testing::Values(Scaling{{12345, 3}, 2, 1235}, Scaling{{-12345, 3}, 2, -1235},
                                           Scaling{{12344, 3}, 2, 1234}, Scaling{{-12344, 3}, 2, -1234},
                                           Scaling{{5, 1}, 0, 1}, Scaling{{-5, 1}, 0, -1}, Scaling{{4999, 4}, 0, 0},
                                           Scaling{{1234, 2}, 4, 123400}, Scaling{{7, 0}, 2, 700},
                                           Scaling{{INT64_MAX, 18}, 0, 9}, Scaling{{INT64_MIN, 18}, 0, -9}));

TEST(Decimal, ScalingUpBeyondRangeThrows) {
    // Going from 0 to 2 places multiplies by 100, which exceeds int64 for INT64_MAX / 10.
    EXPECT_THROW((Decimal{INT64_MAX / 10, 0}.scaledTo(2)), std::overflow_error);
}

TEST(Decimal, ToDouble) {
    EXPECT_DOUBLE_EQ((Decimal{-1234567, 4}.toDouble()), -123.4567);
    EXPECT_DOUBLE_EQ((Decimal{42, 0}.toDouble()), 42.0);
}

TEST(ValueText, DecimalTextAndBack) {
    const std::pair<Decimal, const char*> cases[] = {
        {{12345, 2}, "123.45"}, {{-5, 3}, "-0.005"}, {{0, 2}, "0.00"}, {{INT64_MIN, 0}, "-9223372036854775808"}};
    for (const auto& [d, text] : cases) {
        EXPECT_EQ(decimalText(d), text);
        if (d.raw != INT64_MIN) {
            const auto back = parseDecimal(text);
            ASSERT_TRUE(back) << text;
            EXPECT_EQ(back->raw, d.raw);
            EXPECT_EQ(back->scale, d.scale);
        }
    }
    EXPECT_FALSE(parseDecimal("1e5"));
    EXPECT_FALSE(parseDecimal("12,5"));
    EXPECT_FALSE(parseDecimal(""));
    // 19 digits are refused even though this value fits in int64, which is why INT64_MIN is
    // checked only as text output.
    EXPECT_FALSE(parseDecimal("1234567890123456789"));  // 19 digits
}

TEST(ValueText, DatesAndTimes) {
    EXPECT_EQ(dateText(FazerDia(1858, 11, 17)), "1858-11-17");
    // The last field prints as three digits, so 7 becomes ".007".
    EXPECT_EQ(timestampText(FazerDataHora(FazerDia(2024, 2, 29), 23, 59, 58, 7)), "2024-02-29 23:59:58.007");
}

}  // namespace
}  // namespace sped::db
