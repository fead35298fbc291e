// The natural logarithm of a colour count, correctly rounded to the
// extended type's 64 bits, worked out in fixed point so that every
// platform gets the same bits. Inline, so that the formula runs it
// without a call.
#pragma once

#include "calculator/extended.hpp"
#include "calculator/log_table.hpp"
#include "calculator/uint128.hpp"

#include <bit>
#include <cstdint>

namespace screenmem {

inline constexpr int log_fraction_bits = 120;
// How far natural_log_fixed strays from the exact logarithm, in units of
// 2^-120, as measured: the exhaustive sweep (exhaustive_log_test) finds
// the largest error over every colour count to be 3,556,876 units (about
// 2^-98.2). This is that figure with a margin, which the tests hold the
// error to, so that a change that makes it grow (a dropped term, a spoilt
// constant) fails them. It is a measurement, not a proof. The bound that
// the series argues is about twice it: the sum s, in three pairs of terms,
// may be some four units of 2^-64 short, which t^3 (below 2^-35.4) makes
// at most 2^-97.4, and the other truncations add about 2^-100, some 7.4
// million units in all (doc/arithmetic.md). Neither is what the program's
// correct rounding rests on: the sweep checks each colour count's rounded
// logarithm against MPFR.
inline constexpr double log_error_measured_limit = 4e6;

// ln 2 times 2^120, rounded to the nearest integer.
inline constexpr uint128 ln_2_fixed{0xb17217f7d1cf79u, 0xabc9e3b39803f2f7u};

namespace log_detail {

constexpr std::uint64_t high_product(std::uint64_t a, std::uint64_t b)
{
    return uint128::product(a, b).high();
}

// 2^64 / j, truncated, for j = 3..8: the coefficients of the series.
struct series_coefficients {
    std::uint64_t of[9];
    constexpr series_coefficients() : of{}
    {
        for (std::uint64_t j = 3; j <= 8; ++j)
            of[j] = (uint128{1, 0} / j).low();
    }
};
inline constexpr series_coefficients series;

} // namespace log_detail

// value = 2^k x m, 1 <= m < 2; R / 2^16 from the table by the 12 bits of m
// after its leading one, just at or above 1 / (those bits), so that
// m x R / 2^16 = 1 + t exactly with 0 <= t < 2^-11.8. Then
// ln value = k ln 2 - ln(R / 2^16) + ln(1 + t), and
// ln(1 + t) = t - t^2/2 + t^3 s, s = 1/3 - t/4 + t^2/5 - ... - t^5/8.
// t x 2^64 is an integer, t^2 is exact, and s and t^3 s are worked out in
// 64-bit fixed point: about ten products in all.
constexpr uint128 natural_log_fixed(std::uint32_t value)
{
    using log_detail::high_product;
    const std::uint64_t* c = log_detail::series.of;
    int k = static_cast<int>(std::bit_width(value)) - 1;
    // The bits after the leading one, by one shift whichever side of 12 k lies: no branch.
    std::uint64_t bits = (std::uint64_t{value} << log_table_bits) >> k;
    const log_table_entry& entry = log_table[bits & ((1u << log_table_bits) - 1)];
    // t x 2^64: (value x R - 2^(k + 16)) / 2^(k + 16), exactly.
    std::uint64_t t = (std::uint64_t{value} * entry.reciprocal - (std::uint64_t{1} << (k + 16))) << (48 - k);
    // s in three pairs of terms, so that no product waits for more than
    // two before it.
    std::uint64_t t2 = high_product(t, t), t4 = high_product(t2, t2);
    std::uint64_t s =
        c[3] - high_product(t, c[4]) + high_product(t2, c[5] - high_product(t, c[6])) + high_product(t4, c[7] - high_product(t, c[8]));
    uint128 t_squared = uint128::product(t, t);                  // 2^-128
    std::uint64_t t_squared_87 = (t_squared >> 41).low();        // 2^-87
    std::uint64_t t_s_77 = (uint128::product(t, s) >> 51).low(); // 2^-77
    uint128 cubic = uint128::product(t_squared_87, t_s_77) >> 44;
    uint128 series = (uint128{t} << 56) - (t_squared >> 9) + cubic;
    return uint128{static_cast<std::uint64_t>(k)} * ln_2_fixed + uint128{entry.minus_ln_high, entry.minus_ln_low} + series;
}

// ln value, correctly rounded to 64 bits, for 2 <= value <= 2^25 (proven
// for every one of them by the tests).
constexpr extended natural_log(std::uint32_t value)
{
    return round_to_extended(natural_log_fixed(value), -log_fraction_bits);
}

// ln 2 as natural_log(2) gives it.
inline constexpr extended ln_2 = natural_log(2);

// 2^63 / ln 2, rounded to the nearest integer (0.26 units too large): it
// scales a logarithm to base 2.
inline constexpr std::uint64_t inverse_ln_2{0xb8aa3b295c17f0bcu};
static_assert(
    [] {
        uint128 one = uint128::product((ln_2_fixed >> 56).low(), inverse_ln_2), exact = uint128{1} << 127;
        return (one > exact ? one - exact : exact - one) < uint128{1} << 65;
    }(),
    "inverse_ln_2 times ln 2 is 1");

inline constexpr int log2_fraction_bits = 58;
// log2 value x 2^58, truncated: the top 64 bits of the fixed-point
// logarithm (2^-59 units), times inverse_ln_2. For value <= 2^25 it is
// within 2 units of the exact log2 value: the truncation of the logarithm
// (under 1.443 x 2^-59 once scaled), its error (under 2^-98), that of
// inverse_ln_2 (at most 17.4 x 0.26 x 2^-63) and the truncation of the
// product (2^-58) add up to under 2 x 2^-58.
constexpr std::uint64_t log2_fixed(std::uint32_t value)
{
    std::uint64_t ln_high = (natural_log_fixed(value) >> 61).low();
    return uint128::product(ln_high, inverse_ln_2).high();
}

} // namespace screenmem
