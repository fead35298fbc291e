// A small extended-precision type of the program's own: a 64-bit
// significand and an exponent, built on integer arithmetic, so that the
// formula rounds the same way on every platform, compiler and set of
// floating-point flags. Only non-negative finite values, and only the
// operations the formula needs; each rounds once, to nearest, ties to even.
#pragma once

#include "calculator/uint128.hpp"

#include <cstdint>

namespace screenmem {

// significand x 2^exponent; the significand's top bit is set, or the
// significand is 0 for the value 0.
struct extended {
    std::uint64_t significand;
    std::int32_t exponent;
};

// significand x 2^exponent, or the next value up, with a carry out of the
// significand into the exponent.
constexpr extended round_up_if(bool up, std::uint64_t significand, std::int32_t exponent)
{
    if (up && ++significand == 0)
        return {std::uint64_t{1} << 63, exponent + 1};
    return {significand, exponent};
}

// Rounds value x 2^exponent to a 64-bit significand, to nearest, ties to
// even.
constexpr extended round_to_extended(uint128 value, std::int32_t exponent)
{
    if (value == 0)
        return {0, 0};
    int length = value.bit_length();
    if (length <= 64) {
        int shift = 64 - length;
        return {value.low() << shift, exponent - shift};
    }
    int dropped = length - 64;
    std::uint64_t significand = (value >> dropped).low();
    uint128 rest = value & ((uint128{1} << dropped) - 1);
    uint128 half = uint128{1} << (dropped - 1);
    bool up = rest > half || (rest == half && (significand & 1) != 0);
    return round_up_if(up, significand, exponent + dropped);
}

// Exact: every 64-bit integer fits the significand.
extended extended_from_integer(std::uint64_t value);
// Exact for 0 and every normal double: its 53 bits fit the significand.
// value >= 0.
extended extended_from_double(double value);
// Rounds the 64-bit significand to 53 bits. Assumes the result is 0 or a
// normal double, as every value of the formula is.
double to_double(extended value);
// Quotient rounded to 64 bits. divisor > 0.
extended divide(extended dividend, extended divisor);
// A divisor prepared for many divisions: floor((2^128 - 1) / significand),
// which lies in [2^64, 2^65), less 2^64.
struct prepared_divisor {
    extended value;
    std::uint64_t inverse_low;
};
constexpr prepared_divisor prepare_divisor(extended divisor) noexcept
{
    return {divisor, (~uint128{0} / divisor.significand).low()};
}
// The same quotient as divide(dividend, divisor.value), without a division.
extended divide(extended dividend, const prepared_divisor& divisor);

// Product rounded to 64 bits.
extended multiply(extended a, extended b);

} // namespace screenmem
