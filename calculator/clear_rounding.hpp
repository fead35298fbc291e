// The quick way past the extended type's exact steps. A figure that is
// rounded to 64 bits and then to double comes out as the double nearest to
// the exact value whenever that value lies clear of every halfway point
// between doubles by more than the 64-bit roundings can move it. So the
// formula works out the nearest double the quick way (the processor's
// double division, or a fixed-point logarithm), checks in integer
// arithmetic that the exact value is that clear of a halfway point, and
// only where it is not (under one entry in a hundred for each step) takes
// the exact steps.
//
// The check is exact whatever the processor's division gave: a quotient
// that is not the nearest double, as one rounded twice by an x87 unit or
// under another rounding mode, fails it and takes the exact steps too.
#pragma once

#include "calculator/binary64.hpp"
#include "calculator/uint128.hpp"

#include <bit>
#include <cstdint>
#include <optional>

namespace screenmem {

// How far the 64-bit roundings ahead of the last, to double, can move a
// figure, as a power of two of its last place: each moves it by at most
// 2^-64 of itself, under 2^-11 of a double's last place.
inline constexpr int one_rounding_slack = 9;  // one rounding: 2^-11, kept clear by 2^-9
inline constexpr int two_roundings_slack = 8; // two: under 2^-10, kept clear by 2^-8

// True when quotient is the double nearest dividend / divisor and that
// exact quotient lies more than 2^-slack of a last place inside its
// halfway points. dividend < 2^53; divisor and quotient positive normal.
//
// dividend x 2^s = q x d + rest in whole numbers, with q and d the
// significands and s from the exponents; rest / d is then how far the
// exact quotient lies from quotient, in its last places.
constexpr bool quotient_is_clear(std::uint64_t dividend, double divisor, double quotient, int slack)
{
    double_parts d = parts_of(divisor), q = parts_of(quotient);
    int shift = -(q.exponent + d.exponent);
    // Only a quotient far from dividend / divisor leaves this range.
    bool shift_fits = (shift >= 0) & (shift + static_cast<int>(std::bit_width(dividend)) <= 127);
    uint128 rest = (uint128{dividend} << (shift_fits ? shift : 0)) - uint128::product(q.significand, d.significand);
    // rest as a signed number, when it fits 64 bits, and its magnitude;
    // worked out, not branched on, as the sign is a coin toss.
    std::uint64_t negative = rest.high() >> 63;
    bool fits = ((rest.high() + negative) | ((rest.low() >> 63) ^ negative)) == 0;
    std::uint64_t magnitude = (rest.low() ^ (0 - negative)) + negative;
    // |rest| / d below 1/2 - 2^-slack. Just below a power of two, where
    // the last place halves, a whole number over a double lies at least
    // the smaller last place away from the power, so a quotient rounded up
    // to the power is never this clear of it.
    bool clear = magnitude < (d.significand >> 1) - (d.significand >> slack);
    return shift_fits & fits & clear;
}

// The double nearest dividend / divisor, which is what the exact steps
// give when the quotient is clear by slack (one_rounding_slack or
// two_roundings_slack for the 64-bit roundings on their way); empty where
// only the exact steps can tell. divisor a positive normal double;
// dividend < 2^53.
inline std::optional<double> quotient_if_clear(std::uint64_t dividend, double divisor, int slack)
{
    if (dividend == 0)
        return 0.0;
    // Through the bits, so that an x87 unit's wider register is rounded
    // to the double that is checked.
    double exact_dividend = static_cast<double>(static_cast<std::int64_t>(dividend));
    double quotient = std::bit_cast<double>(std::bit_cast<std::uint64_t>(exact_dividend / divisor));
    if (quotient_is_clear(dividend, divisor, quotient, slack))
        return quotient;
    return std::nullopt;
}

// value x 2^-fraction_bits, within error units of the figure that the
// exact steps round, to the nearest double; empty where a halfway point
// between doubles lies within error units of value. 2^53 <= value < 2^64;
// error below half the last place.
constexpr std::optional<double> nearest_double_if_clear(std::uint64_t value, int fraction_bits, std::uint64_t error)
{
    int dropped = static_cast<int>(std::bit_width(value)) - 53;
    std::uint64_t significand = value >> dropped;
    std::uint64_t rest = value & ((std::uint64_t{1} << dropped) - 1);
    std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    // rest - half and its magnitude, without a branch on its sign.
    auto above = static_cast<std::int64_t>(rest - half);
    auto sign = static_cast<std::uint64_t>(above >> 63);
    std::uint64_t distance = (static_cast<std::uint64_t>(above) ^ sign) - sign;
    if (distance <= error)
        return std::nullopt;
    // Rounded up past half; double_of takes a carry out of 53 bits.
    significand += 1 + sign;
    return double_of(significand, dropped - fraction_bits);
}

} // namespace screenmem
