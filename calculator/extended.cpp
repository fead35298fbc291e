// The extended type's conversions, division and product, each rounded once.
#include "calculator/extended.hpp"

#include <bit>

namespace screenmem {

namespace {

// The dividend's significand shifted so that its quotient by the
// divisor's has exactly 64 bits.
int quotient_scale(extended dividend, std::uint64_t divisor)
{
    return dividend.significand >= divisor ? 63 : 64;
}

// Rounds the 64-bit quotient x 2^exponent whose exact value goes on by
// remainder / divisor, 0 <= remainder < divisor.
extended round_quotient(std::uint64_t quotient, uint128 remainder, std::uint64_t divisor, std::int32_t exponent)
{
    uint128 twice = remainder << 1;
    bool up = twice > divisor || (twice == divisor && (quotient & 1) != 0);
    return round_up_if(up, quotient, exponent);
}

} // namespace

extended extended_from_integer(std::uint64_t value)
{
    return round_to_extended(value, 0);
}

extended extended_from_double(double value)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    if (bits == 0)
        return {0, 0};
    auto biased = static_cast<std::int32_t>(bits >> 52);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    return {(fraction | (std::uint64_t{1} << 52)) << 11, biased - 1075 - 11};
}

double to_double(extended value)
{
    if (value.significand == 0)
        return 0.0;
    // Nearest, ties to even, on the 11 bits that a double has no room for.
    std::uint64_t significand = value.significand >> 11;
    std::uint64_t rest = value.significand & 0x7ff;
    std::int32_t exponent = value.exponent + 11;
    if (rest > 0x400 || (rest == 0x400 && (significand & 1) != 0)) {
        if (++significand == std::uint64_t{1} << 53) {
            significand >>= 1;
            ++exponent;
        }
    }
    std::uint64_t biased = static_cast<std::uint32_t>(exponent + 1075);
    return std::bit_cast<double>((biased << 52) | (significand & ((std::uint64_t{1} << 52) - 1)));
}

extended divide(extended dividend, extended divisor)
{
    if (dividend.significand == 0)
        return {0, 0};
    int scale = quotient_scale(dividend, divisor.significand);
    uint128 numerator = uint128{dividend.significand} << scale;
    std::uint64_t quotient = (numerator / divisor.significand).low();
    return round_quotient(quotient, numerator % divisor.significand, divisor.significand, dividend.exponent - divisor.exponent - scale);
}

extended divide(extended dividend, const prepared_divisor& divisor)
{
    if (dividend.significand == 0)
        return {0, 0};
    std::uint64_t significand = divisor.value.significand;
    int scale = quotient_scale(dividend, significand);
    uint128 numerator = uint128{dividend.significand} << scale;
    // The high half of the numerator times the inverse underestimates the
    // quotient by at most a few units; the remainder settles it exactly.
    std::uint64_t high = numerator.high();
    std::uint64_t quotient = high + uint128::product(high, divisor.inverse_low).high();
    uint128 remainder = numerator - uint128::product(quotient, significand);
    while (remainder >= significand) {
        ++quotient;
        remainder = remainder - significand;
    }
    return round_quotient(quotient, remainder, significand, dividend.exponent - divisor.value.exponent - scale);
}

extended multiply(extended a, extended b)
{
    // The product of two significands has 127 or 128 bits.
    uint128 product = uint128::product(a.significand, b.significand);
    std::int32_t exponent = a.exponent + b.exponent;
    if (product.high() >> 63 == 0) {
        product = product << 1;
        --exponent;
    }
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    bool up = product.low() > half || (product.low() == half && (product.high() & 1) != 0);
    return round_up_if(up, product.high(), exponent + 64);
}

} // namespace screenmem
