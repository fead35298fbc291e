#include "calculator/clear_rounding.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace screenmem;

namespace {

// The nearest double passes the check for most quotients, and never one
// of its neighbours, nor a quotient so far off that its rest leaves 64
// bits: their rest against the divisor is a whole last place or more.
TEST(ClearRounding, OnlyTheNearestDoubleIsClear)
{
    std::mt19937_64 random(20261220);
    std::uniform_int_distribution<std::uint64_t> dividends(1, std::uint64_t{1} << 32);
    std::uniform_real_distribution<double> divisors(0.04, 64.0);
    int clear = 0;
    const int count = 100000;
    for (int n = 0; n < count; ++n) {
        std::uint64_t dividend = dividends(random);
        double divisor = divisors(random);
        double nearest = static_cast<double>(dividend) / divisor;
        SCOPED_TRACE(testing::Message() << dividend << " / " << divisor);
        clear += quotient_is_clear(dividend, divisor, nearest, one_rounding_slack) ? 1 : 0;
        EXPECT_FALSE(quotient_is_clear(dividend, divisor, std::nextafter(nearest, 0.0), one_rounding_slack));
        EXPECT_FALSE(quotient_is_clear(dividend, divisor, std::nextafter(nearest, INFINITY), one_rounding_slack));
        EXPECT_FALSE(quotient_is_clear(dividend, divisor, std::ldexp(nearest, 64), one_rounding_slack));
    }
    // 2 x 2^-9 of the quotients lie too near a halfway point.
    EXPECT_GT(clear, count * 99 / 100);
    EXPECT_LT(clear, count);
}

// 8192 last places above the nearest double, over a divisor whose
// significand is 3 x 2^51, the rest is the nearest's less 3 x 2^64: the
// same low 64 bits, so only its high half shows that it is far off.
TEST(ClearRounding, ARestBeyond64BitsIsNotClear)
{
    const double divisor = 3.0;
    for (std::uint64_t dividend : {std::uint64_t{1}, std::uint64_t{5}, std::uint64_t{1000003}}) {
        double nearest = static_cast<double>(dividend) / divisor;
        ASSERT_TRUE(quotient_is_clear(dividend, divisor, nearest, one_rounding_slack)) << dividend;
        double far = nearest + 8192 * (std::nextafter(nearest, INFINITY) - nearest);
        EXPECT_FALSE(quotient_is_clear(dividend, divisor, far, one_rounding_slack)) << dividend;
    }
    // (2^30 + 1) / 1 taken for 1: dividend x 2^104 = 2^134 + 2^104 leaves
    // 128 bits, and what is left of it, 2^104, would match 1 x 1 exactly.
    EXPECT_FALSE(quotient_is_clear((std::uint64_t{1} << 30) + 1, 1.0, 1.0, one_rounding_slack));
}

// Fixed point with 58 fraction bits, as the logarithm gives it.
TEST(ClearRounding, FixedPointRoundsToNearestWhereClear)
{
    const std::uint64_t one = std::uint64_t{1} << 58;
    const double last_place = std::ldexp(1.0, -52);
    struct fixed_case {
        std::uint64_t value, error;
        std::optional<double> nearest;
    } cases[] = {
        {one, 4, 1.0},
        {25 * one, 4, 25.0},
        {one + 16, 4, 1.0},                     // a quarter of a last place
        {one + 32, 4, std::nullopt},            // halfway
        {one + 36, 4, std::nullopt},            // within the error of halfway
        {one + 37, 4, 1.0 + last_place},        // just beyond it
        {one + 27, 4, 1.0},                     // just short of it
        {one + 28, 4, std::nullopt},            // within the error, below
        {one - 1, 4, 1.0},                      // rounds up and carries into the exponent
        {2 * one - 40, 4, 2.0 - last_place},    // 24 of the 64 units of a last place below 2
        {2 * one - 1, 4, 2.0},                  // carries
        {(one >> 1) * 3 + 32, 0, std::nullopt}, // halfway with no error
        {(one >> 1) * 3 + 33, 0, 1.5 + last_place},
    };
    for (const fixed_case& c : cases)
        EXPECT_EQ(nearest_double_if_clear(c.value, 58, c.error), c.nearest) << c.value - one;
}

} // namespace
