// A double taken apart into its significand and exponent, and put together
// again, and the rounding to nearest, ties to even, of bits dropped below a
// significand (round_bit), which the extended type's conversions and
// product and the six decimals share. Two roundings decide their own way:
// a quotient by its remainder against the divisor (extended.hpp), and the
// quick way of a formula step by its distance from a halfway point
// (clear_rounding.hpp).
#pragma once

#include "calculator/uint128.hpp"

#include <bit>
#include <cstdint>

namespace screenmem {

// A double has 53 significant bits, 52 of them stored; its exponent field
// is the exponent of its first bit plus 1023, so the exponent of its last
// place is the field less last_place_bias.
inline constexpr int double_fraction_bits = 52;
inline constexpr int double_significand_bits = double_fraction_bits + 1;
inline constexpr int last_place_bias = 1023 + double_fraction_bits;

// A positive double as significand x 2^exponent, the significand a whole
// number of 53 bits for normal doubles; for 0 and the subnormals it is
// 2^52 | fraction, with the lowest exponent, which any caller that meets
// them tells apart by it.
struct double_parts {
    std::uint64_t significand;
    std::int32_t exponent;
};

constexpr double_parts parts_of(double value)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t hidden_bit = std::uint64_t{1} << double_fraction_bits;
    return {(bits & (hidden_bit - 1)) | hidden_bit, static_cast<std::int32_t>(bits >> double_fraction_bits) - last_place_bias};
}

// The normal double significand x 2^exponent, the significand 53 bits, or
// 2^53 where a rounding carried out of them: the exponent then goes one up
// and the stored bits are 0, as they should be.
constexpr double double_of(std::uint64_t significand, std::int32_t exponent)
{
    auto carry = static_cast<std::int32_t>(significand >> (double_fraction_bits + 1));
    std::uint64_t field = static_cast<std::uint32_t>(exponent + carry + last_place_bias);
    constexpr std::uint64_t stored = (std::uint64_t{1} << double_fraction_bits) - 1;
    return std::bit_cast<double>((field << double_fraction_bits) | (significand & stored));
}

// 1 to round up, 0 not, for the bits dropped below a kept significand:
// rest of them, out of 2^dropped, to nearest, ties to the even
// significand. Adding half a unit less one, and one more for an odd
// significand, carries into bit dropped exactly when the significand
// rounds up. 0 < dropped <= 64.
constexpr std::uint64_t round_bit(std::uint64_t rest, int dropped, std::uint64_t significand)
{
    std::uint64_t below_half = (std::uint64_t{1} << (dropped - 1)) - 1;
    return ((uint128{rest} + below_half + (significand & 1)) >> dropped).low();
}

} // namespace screenmem
