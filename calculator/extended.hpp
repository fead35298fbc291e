// A small extended-precision type of the program's own: a 64-bit
// significand and an exponent, built on integer arithmetic, so that the
// formula rounds the same way on every platform, compiler and set of
// floating-point flags. Only non-negative finite values, and only the
// operations the formula needs; each rounds once, to nearest, ties to even.
#pragma once

#include <cstdint>

// significand x 2^exponent; the significand's top bit is set, or the
// significand is 0 for the value 0.
struct extended {
    std::uint64_t significand;
    std::int32_t exponent;
};

// Exact: every 64-bit integer fits the significand.
extended extended_from_integer(std::uint64_t value);
// Exact: a double's 53 bits fit the significand. value >= 0.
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
constexpr prepared_divisor prepare_divisor(extended divisor)
{
    unsigned __int128 inverse = ~static_cast<unsigned __int128>(0) / divisor.significand;
    return {divisor, static_cast<std::uint64_t>(inverse)};
}
// The same quotient as divide(dividend, divisor.value), without a division.
extended divide(extended dividend, const prepared_divisor& divisor);

// Product rounded to 64 bits.
extended multiply(extended a, extended b);

// ln value, correctly rounded to 64 bits, for 2 <= value <= 2^25 (proven
// for every one of them by the tests).
extended natural_log(std::uint32_t value);
// ln 2 as natural_log(2) gives it, worked out once, and prepared as a
// divisor.
extern const extended ln_2;
extern const prepared_divisor ln_2_divisor;
// ln value in fixed point with 120 fraction bits, before that rounding.
unsigned __int128 natural_log_fixed(std::uint32_t value);
