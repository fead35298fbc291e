// The natural logarithm of a colour count, correctly rounded to the
// extended type's 64 bits, worked out in fixed point so that every
// platform gets the same bits.
#pragma once

#include "calculator/extended.hpp"
#include "calculator/uint128.hpp"

#include <cstdint>

namespace screenmem {

// ln value, correctly rounded to 64 bits, for 2 <= value <= 2^25 (proven
// for every one of them by the tests).
extended natural_log(std::uint32_t value);
// ln 2 as natural_log(2) gives it, worked out once, and prepared as a
// divisor.
extern const extended ln_2;
extern const prepared_divisor ln_2_divisor;

// ln value in fixed point with 120 fraction bits, before that rounding.
uint128 natural_log_fixed(std::uint32_t value);
inline constexpr int log_fraction_bits = 120;
// How far natural_log_fixed may stray from the exact logarithm, in units
// of 2^-120. The largest error over every colour count is 8.125 units;
// rounding to 64 bits then drops 56 bits, so a few units of slack above it
// still round correctly wherever the tests prove the rounding, while a
// dropped term or a spoilt constant shows as far more.
inline constexpr double log_error_bound = 9.0;

} // namespace screenmem
