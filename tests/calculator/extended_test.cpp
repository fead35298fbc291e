#include "calculator/extended.hpp"

#include "calculator/formula.hpp"
#include "calculator/log_table.hpp"
#include "tests/calculator/oracle.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

struct precise {
    mpfr_t x;
    explicit precise(mpfr_prec_t bits) { mpfr_init2(x, bits); }
    ~precise() { mpfr_clear(x); }
    precise(const precise&) = delete;
};

bool equal(extended a, extended b)
{
    return a.significand == b.significand && (a.significand == 0 || a.exponent == b.exponent);
}

// x x 2^120 rounded to the nearest integer, as two 64-bit halves.
std::pair<std::uint64_t, std::uint64_t> nearest_fixed(mpfr_t x)
{
    precise scaled(256), half(256);
    mpfr_mul_2si(scaled.x, x, 120, MPFR_RNDN);
    mpfr_rint(scaled.x, scaled.x, MPFR_RNDN);
    mpfr_div_2si(half.x, scaled.x, 64, MPFR_RNDN);
    mpfr_floor(half.x, half.x);
    std::uint64_t high = mpfr_get_uj(half.x, MPFR_RNDN);
    mpfr_mul_2si(half.x, half.x, 64, MPFR_RNDN);
    mpfr_sub(scaled.x, scaled.x, half.x, MPFR_RNDN);
    return {high, mpfr_get_uj(scaled.x, MPFR_RNDN)};
}

TEST(Extended, LogarithmConstantsAreTheNearestFixedPointValues)
{
    precise exact(256);
    for (int i = 0; i < 256; ++i) {
        mpfr_set_ui(exact.x, 256 + i, MPFR_RNDN);
        mpfr_div_ui(exact.x, exact.x, 256, MPFR_RNDN);
        mpfr_log(exact.x, exact.x, MPFR_RNDN);
        EXPECT_EQ(nearest_fixed(exact.x), std::make_pair(ln_table[i][0], ln_table[i][1])) << "ln(1 + " << i << "/256)";
    }
    // ln 2 is the logarithm's own constant: for 2 nothing else is added.
    mpfr_set_ui(exact.x, 2, MPFR_RNDN);
    mpfr_log(exact.x, exact.x, MPFR_RNDN);
    unsigned __int128 ln_2_fixed = natural_log_fixed(2);
    EXPECT_EQ(nearest_fixed(exact.x), std::make_pair(static_cast<std::uint64_t>(ln_2_fixed >> 64), static_cast<std::uint64_t>(ln_2_fixed)));
}

TEST(Extended, LogarithmOfTwoIsTheRoundedConstant)
{
    precise exact(64), two(64);
    mpfr_set_ui(two.x, 2, MPFR_RNDN);
    mpfr_log(exact.x, two.x, MPFR_RNDN);
    precise ours(64);
    set_extended(ours.x, ln_2);
    EXPECT_TRUE(mpfr_equal_p(ours.x, exact.x));
    EXPECT_TRUE(equal(natural_log(2), ln_2));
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

TEST(Extended, FormulaMatchesTheOracleOnRandomEntries)
{
    std::mt19937_64 random(20261220);
    std::uniform_int_distribution<std::uint32_t> bits(1, 64), colors(2, 33554432), small_colors(2, 1000), pixels(0, 65535);
    for (int n = 0; n < 1000000; ++n) {
        std::uint32_t w = bits(random), c = n % 4 == 0 ? small_colors(random) : colors(random), x = pixels(random), y = pixels(random);
        oracle_figures expected = oracle_formula(w, c, x, y);
        ASSERT_EQ(bits_per_pixel(c), expected.bits_per_pixel) << c;
        ASSERT_EQ(pixels_per_word(w, c), expected.pixels_per_word) << w << " " << c;
        ASSERT_EQ(bytes_per_screen(w, c, x, y), expected.result) << w << " " << c << " " << x << " " << y;
    }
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
        ASSERT_TRUE(equal(divide(a, prepare_divisor(b)), from_x87(x / y))) << n;
        ASSERT_TRUE(equal(multiply(a, b), from_x87(x * y))) << n;
        ASSERT_EQ(to_double(a), static_cast<double>(x)) << n;
    }
}
#endif

} // namespace
