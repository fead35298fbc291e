#include "calculator/extended.hpp"

#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace screenmem;

namespace {

bool equal(extended a, extended b)
{
    return a.significand == b.significand && (a.significand == 0 || a.exponent == b.exponent);
}

TEST(Extended, ConversionsAreExactAndRoundToNearestEven)
{
    for (double value : {0.0, 1.0, 0.04, 2.56, 0.015625, 107370905625.0, 1.584962500721156})
        EXPECT_EQ(to_double(extended_from_double(value)), value);
    for (std::uint64_t value : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{65535}, std::uint64_t{33554432}})
        EXPECT_EQ(to_double(extended_from_integer(value)), static_cast<double>(value));
    // 2^53 + 1 lies halfway between two doubles and goes to the even one;
    // 2^53 + 3 goes up.
    EXPECT_EQ(to_double(extended_from_integer((std::uint64_t{1} << 53) + 1)), 9007199254740992.0);
    EXPECT_EQ(to_double(extended_from_integer((std::uint64_t{1} << 53) + 3)), 9007199254740996.0);
    // Rounding up out of the significand carries into the exponent.
    EXPECT_EQ(to_double(extended_from_integer(UINT64_MAX)), 18446744073709551616.0);
}

#if defined(__x86_64__) || defined(__i386__)
static_assert(LDBL_MANT_DIG == 64);

long double to_x87(extended value)
{
    // The x87 format: the 64-bit significand with its explicit top bit,
    // then sign and 15-bit exponent biased by 16383.
    long double result = 0;
    std::uint16_t biased = static_cast<std::uint16_t>(value.exponent + 63 + 16383);
    std::memcpy(&result, &value.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&result) + 8, &biased, 2);
    return result;
}

extended from_x87(long double value)
{
    extended result;
    std::uint16_t biased;
    std::memcpy(&result.significand, &value, 8);
    std::memcpy(&biased, reinterpret_cast<char*>(&value) + 8, 2);
    result.exponent = biased - 16383 - 63;
    return result;
}

TEST(Extended, DivideAndMultiplyEqualTheX87)
{
    std::mt19937_64 random(1);
    std::uniform_int_distribution<int> exponents(-140, 40);
    for (int n = 0; n < 10000000; ++n) {
        extended a{random() | (std::uint64_t{1} << 63), exponents(random)};
        extended b{random() | (std::uint64_t{1} << 63), exponents(random)};
        // Short significands too, where ties and exact results happen.
        if (n % 3 == 0)
            b.significand &= ~std::uint64_t{0} << 40;
        volatile long double x = to_x87(a), y = to_x87(b);
        ASSERT_TRUE(equal(divide(a, b), from_x87(x / y))) << n;
        ASSERT_TRUE(equal(multiply(a, b), from_x87(x * y))) << n;
        ASSERT_EQ(to_double(a), static_cast<double>(x)) << n;
    }
}
#endif

} // namespace
