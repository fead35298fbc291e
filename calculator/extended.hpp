// A small extended-precision type of the program's own: a 64-bit
// significand and an exponent, built on integer arithmetic, so that the
// formula rounds the same way on every platform, compiler and set of
// floating-point flags. Only non-negative finite values, and only the
// operations the formula needs; each rounds once, to nearest, ties to even.
// They are inline, and round in arithmetic rather than by branches, so that
// the formula compiles into one straight run: random entries leave no
// branch to guess.
#pragma once

#include "calculator/binary64.hpp"
#include "calculator/uint128.hpp"

#include <algorithm>
#include <bit>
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
constexpr extended round_up_if(std::uint64_t up, std::uint64_t significand, std::int32_t exponent)
{
    uint128 rounded = uint128{significand} + up;
    std::uint64_t carry = rounded.high();
    return {rounded.low() | (carry << 63), exponent + static_cast<std::int32_t>(carry)};
}

// Rounds value x 2^exponent to a 64-bit significand, to nearest, ties to
// even. 2^64 <= value < 2^127, as the logarithm's fixed-point values are
// (120 to 125 bits): what is dropped then lies in the low half, and the
// rounding takes 64-bit arithmetic.
constexpr extended round_to_extended(uint128 value, std::int32_t exponent)
{
    // Held to 1-63 whatever value is, so that no shift below is undefined.
    int dropped = std::clamp(value.bit_length() - 64, 1, 63);
    std::uint64_t significand = (value.high() << (64 - dropped)) | (value.low() >> dropped);
    std::uint64_t rest = value.low() & ((std::uint64_t{1} << dropped) - 1);
    return round_up_if(round_bit(rest, dropped, significand), significand, exponent + dropped);
}

// Exact: every 64-bit integer fits the significand.
constexpr extended extended_from_integer(std::uint64_t value)
{
    if (value == 0)
        return {0, 0};
    int shift = std::countl_zero(value);
    return {value << shift, -shift};
}

// The bits of the 64-bit significand that a double has no room for.
inline constexpr int beyond_double = 64 - double_significand_bits;

// Exact for 0 and every normal double: its 53 bits fit the significand.
// value >= 0.
constexpr extended extended_from_double(double value)
{
    if (std::bit_cast<std::uint64_t>(value) == 0)
        return {0, 0};
    double_parts parts = parts_of(value);
    return {parts.significand << beyond_double, parts.exponent - beyond_double};
}

// Rounds the 64-bit significand to 53 bits. Assumes the result is 0 or a
// normal double, as every value of the formula is.
constexpr double to_double(extended value)
{
    if (value.significand == 0)
        return 0.0;
    // Nearest, ties to even, on the bits that a double has no room for.
    std::uint64_t significand = value.significand >> beyond_double;
    constexpr std::uint64_t dropped_bits = (std::uint64_t{1} << beyond_double) - 1;
    significand += round_bit(value.significand & dropped_bits, beyond_double, significand);
    return double_of(significand, value.exponent + beyond_double);
}

// 1 to round a quotient up, 0 not: the rest of it is remainder / divisor,
// against one half. 2 x remainder, and one more for an odd quotient, passes
// the divisor exactly when the quotient rounds up; the borrow of the
// difference says so.
constexpr std::uint64_t quotient_round_bit(std::uint64_t remainder, std::uint64_t divisor, std::uint64_t quotient)
{
    uint128 twice = (uint128{remainder} << 1) + (quotient & 1);
    return (uint128{divisor} - twice).high() >> 63;
}

// Quotient rounded to 64 bits. dividend > 0 and divisor > 0: the formula
// takes a zero dividend's quotient, 0, before it comes here.
constexpr extended divide(extended dividend, extended divisor)
{
    // The dividend's significand shifted by 64 bits, or by 63 where it is
    // not below the divisor's, so that the quotient has exactly 64 bits.
    // The shift is worked out, not branched on: it is a coin toss.
    auto not_smaller = static_cast<std::uint64_t>(dividend.significand >= divisor.significand);
    std::uint64_t high = dividend.significand >> not_smaller;
    std::uint64_t low = (dividend.significand & not_smaller) << 63;
    quotient_and_remainder q = divide_128_by_64(high, low, divisor.significand);
    return round_up_if(quotient_round_bit(q.remainder, divisor.significand, q.quotient), q.quotient,
                       dividend.exponent - divisor.exponent - 64 + static_cast<std::int32_t>(not_smaller));
}

// Product rounded to 64 bits.
constexpr extended multiply(extended a, extended b)
{
    // The product of two significands has 127 or 128 bits.
    uint128 product = uint128::product(a.significand, b.significand);
    bool short_product = product.high() >> 63 == 0;
    product = product << (short_product ? 1 : 0);
    return round_up_if(round_bit(product.low(), 64, product.high()), product.high(),
                       a.exponent + b.exponent + 64 - (short_product ? 1 : 0));
}

} // namespace screenmem
