#include "calculator/logarithm.hpp"

#include "calculator/log_table.hpp"
#include "tests/calculator/oracle.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace screenmem;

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

TEST(Logarithm, LogarithmConstantsAreTheNearestFixedPointValues)
{
    precise exact(256);
    for (std::uint64_t i = 0; i < 4096; ++i) {
        const log_table_entry& entry = log_table[i];
        // The reciprocal: R / 2^16 at or above 1 / (1 + i/4096), by less
        // than 2^-16.
        EXPECT_EQ(entry.reciprocal, ((std::uint64_t{1} << 28) + 4096 + i - 1) / (4096 + i)) << i;
        mpfr_set_ui(exact.x, 65536, MPFR_RNDN);
        mpfr_div_ui(exact.x, exact.x, entry.reciprocal, MPFR_RNDN);
        mpfr_log(exact.x, exact.x, MPFR_RNDN);
        EXPECT_EQ(nearest_fixed(exact.x), std::make_pair(entry.minus_ln_high, entry.minus_ln_low)) << "-ln(R_" << i << " / 2^16)";
    }
    // ln 2 is the logarithm's own constant: for 2 nothing else is added.
    mpfr_set_ui(exact.x, 2, MPFR_RNDN);
    mpfr_log(exact.x, exact.x, MPFR_RNDN);
    uint128 ln_2_of_log = natural_log_fixed(2);
    EXPECT_EQ(nearest_fixed(exact.x), std::make_pair(ln_2_of_log.high(), ln_2_of_log.low()));
    // 2^63 / ln 2, which scales the logarithm to base 2, to the nearest
    // integer.
    precise inverse(256);
    mpfr_ui_div(inverse.x, 1, exact.x, MPFR_RNDN);
    mpfr_mul_2si(inverse.x, inverse.x, 63, MPFR_RNDN);
    mpfr_rint(inverse.x, inverse.x, MPFR_RNDN);
    EXPECT_EQ(mpfr_get_uj(inverse.x, MPFR_RNDN), inverse_ln_2);
}

TEST(Logarithm, LogarithmOfTwoIsTheRoundedConstant)
{
    precise exact(64), two(64);
    mpfr_set_ui(two.x, 2, MPFR_RNDN);
    mpfr_log(exact.x, two.x, MPFR_RNDN);
    precise ours(64);
    set_extended(ours.x, ln_2);
    EXPECT_TRUE(mpfr_equal_p(ours.x, exact.x));
    EXPECT_TRUE(equal(natural_log(2), ln_2));
}

// |natural_log_fixed(colors) - ln colors| in units of 2^-120.
double fixed_point_error(std::uint32_t colors)
{
    precise exact(160), ours(160);
    mpfr_set_ui(exact.x, colors, MPFR_RNDN);
    mpfr_log(exact.x, exact.x, MPFR_RNDN);
    set_fixed(ours.x, natural_log_fixed(colors));
    mpfr_sub(ours.x, ours.x, exact.x, MPFR_RNDN);
    mpfr_mul_2si(ours.x, ours.x, log_fraction_bits, MPFR_RNDN);
    return std::fabs(mpfr_get_d(ours.x, MPFR_RNDN));
}

// The exhaustive sweep holds every count to the bound; here a sample: every
// count below 2^16, where each table entry and short series meet, and a
// stride above it up to the largest.
TEST(Logarithm, StaysWithinItsErrorBoundOnASample)
{
    double largest = 0;
    std::uint32_t worst = 0;
    auto check = [&](std::uint32_t colors) {
        double error = fixed_point_error(colors);
        if (error > largest) {
            largest = error;
            worst = colors;
        }
    };
    for (std::uint32_t colors = 2; colors < 65536; ++colors)
        check(colors);
    for (std::uint32_t colors = 65536; colors <= 33554432 - 997; colors += 997)
        check(colors);
    check(33554432);
    check(33554431);
    EXPECT_LE(largest, log_error_measured_limit) << "at " << worst;
}

} // namespace
