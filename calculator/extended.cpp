#include "calculator/extended.hpp"

#include "calculator/log_table.hpp"

#include <bit>

namespace {

using u128 = unsigned __int128;

constexpr int fraction_bits = 120;

constexpr u128 fixed(std::uint64_t high, std::uint64_t low)
{
    return (u128{high} << 64) | low;
}

constexpr int bit_length(u128 value)
{
    std::uint64_t high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// significand x 2^exponent, or the next value up, with a carry out of the
// significand into the exponent.
constexpr extended round_up_if(bool up, std::uint64_t significand, int exponent)
{
    if (up && ++significand == 0)
        return {std::uint64_t{1} << 63, exponent + 1};
    return {significand, exponent};
}

// Rounds value x 2^exponent to a 64-bit significand, to nearest, ties to
// even; sticky says that nonzero bits below value were already dropped.
constexpr extended round_to_extended(u128 value, int exponent, bool sticky)
{
    if (value == 0)
        return {0, 0};
    int length = bit_length(value);
    if (length <= 64) {
        int shift = 64 - length;
        return {static_cast<std::uint64_t>(value) << shift, exponent - shift};
    }
    int dropped = length - 64;
    std::uint64_t significand = static_cast<std::uint64_t>(value >> dropped);
    u128 rest = value & ((u128{1} << dropped) - 1);
    u128 half = u128{1} << (dropped - 1);
    bool up = rest > half || (rest == half && (sticky || (significand & 1) != 0));
    return round_up_if(up, significand, exponent + dropped);
}

// Fixed-point product, 120 fraction bits, truncated. Both factors stay
// below 2^122, so the result fits.
u128 fixed_multiply(u128 a, u128 b)
{
    std::uint64_t a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
    std::uint64_t b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
    u128 low = u128{a0} * b0;
    u128 cross1 = u128{a0} * b1;
    u128 cross2 = u128{a1} * b0;
    u128 middle = (low >> 64) + static_cast<std::uint64_t>(cross1) + static_cast<std::uint64_t>(cross2);
    u128 high = u128{a1} * b1 + (cross1 >> 64) + (cross2 >> 64) + (middle >> 64);
    return (high << (128 - fraction_bits)) | (static_cast<std::uint64_t>(middle) >> (fraction_bits - 64));
}

// ln 2 times 2^120, rounded to the nearest integer; obtained like the
// table in log_table.hpp.
constexpr u128 ln_2_fixed = fixed(0xb17217f7d1cf79u, 0xabc9e3b39803f2f7u);

// 1/(2j + 1), the coefficients of atanh(y) / y = 1 + z/3 + z^2/5 + ...,
// z = y^2. With 0 <= y < 2^-9 the terms after these seven add less than
// 2^-128 to atanh y. The first three are kept with 120 fraction bits; the
// rest, which z^3 < 2^-54 scales down, need only 64.
constexpr int series_terms = 7;
constexpr int wide_terms = 3;
struct reciprocals {
    u128 wide[wide_terms];
    std::uint64_t narrow[series_terms];
    constexpr reciprocals() : wide{}, narrow{}
    {
        for (int j = 0; j < wide_terms; ++j)
            wide[j] = (u128{1} << fraction_bits) / static_cast<unsigned>(2 * j + 1);
        for (int j = wide_terms; j < series_terms; ++j)
            narrow[j] = static_cast<std::uint64_t>((u128{1} << 64) / static_cast<unsigned>(2 * j + 1));
    }
};
constexpr reciprocals odd_reciprocals;

// Horner's rule on z = y^2 for atanh(y) / y, in fixed point with 120
// fraction bits; each product is truncated.
u128 atanh_series(u128 z)
{
    std::uint64_t narrow_z = static_cast<std::uint64_t>(z >> (fraction_bits - 64));
    std::uint64_t tail = odd_reciprocals.narrow[series_terms - 1];
    for (int j = series_terms - 2; j >= wide_terms; --j)
        tail = odd_reciprocals.narrow[j] + static_cast<std::uint64_t>((u128{narrow_z} * tail) >> 64);
    // z times the 64-bit tail (64 fraction bits) has 120 fraction bits once
    // the low 64 are dropped.
    u128 series = odd_reciprocals.wide[wide_terms - 1] + (z >> 64) * tail + ((u128{static_cast<std::uint64_t>(z)} * tail) >> 64);
    for (int j = wide_terms - 2; j >= 0; --j)
        series = odd_reciprocals.wide[j] + fixed_multiply(z, series);
    return series;
}

// p / q in fixed point, truncated, for p < 2^26 and q < 2^36: in two
// steps, so that no dividend passes 128 bits.
u128 fixed_quotient(std::uint64_t p, std::uint64_t q)
{
    u128 first = (u128{p} << 64) / q;
    u128 remainder = (u128{p} << 64) - first * q;
    u128 second = (remainder << (fraction_bits - 64)) / q;
    return (first << (fraction_bits - 64)) | second;
}

// The dividend's significand shifted so that its quotient by the
// divisor's has exactly 64 bits.
int quotient_scale(extended dividend, std::uint64_t divisor)
{
    return dividend.significand >= divisor ? 63 : 64;
}

// Rounds the 64-bit quotient x 2^exponent whose exact value goes on by
// remainder / divisor, 0 <= remainder < divisor.
extended round_quotient(std::uint64_t quotient, u128 remainder, std::uint64_t divisor, int exponent)
{
    u128 twice = remainder << 1;
    bool up = twice > divisor || (twice == divisor && (quotient & 1) != 0);
    return round_up_if(up, quotient, exponent);
}

} // namespace

extended extended_from_integer(std::uint64_t value)
{
    return round_to_extended(value, 0, false);
}

extended extended_from_double(double value)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    int biased = static_cast<int>(bits >> 52) & 0x7ff;
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0)
        return round_to_extended(fraction, -1074, false);
    return round_to_extended(fraction | (std::uint64_t{1} << 52), biased - 1075, false);
}

double to_double(extended value)
{
    if (value.significand == 0)
        return 0.0;
    // Nearest, ties to even, on the 11 bits that a double has no room for.
    std::uint64_t significand = value.significand >> 11;
    std::uint64_t rest = value.significand & 0x7ff;
    int exponent = value.exponent + 11;
    if (rest > 0x400 || (rest == 0x400 && (significand & 1) != 0)) {
        if (++significand == std::uint64_t{1} << 53) {
            significand >>= 1;
            ++exponent;
        }
    }
    int biased = exponent + 1075;
    return std::bit_cast<double>((static_cast<std::uint64_t>(biased) << 52) | (significand & ((std::uint64_t{1} << 52) - 1)));
}

extended divide(extended dividend, extended divisor)
{
    if (dividend.significand == 0)
        return {0, 0};
    int scale = quotient_scale(dividend, divisor.significand);
    u128 numerator = u128{dividend.significand} << scale;
    auto quotient = static_cast<std::uint64_t>(numerator / divisor.significand);
    return round_quotient(quotient, numerator - u128{quotient} * divisor.significand, divisor.significand,
                          dividend.exponent - divisor.exponent - scale);
}

extended divide(extended dividend, const prepared_divisor& divisor)
{
    if (dividend.significand == 0)
        return {0, 0};
    std::uint64_t significand = divisor.value.significand;
    int scale = quotient_scale(dividend, significand);
    u128 numerator = u128{dividend.significand} << scale;
    // The high half of the numerator times the inverse underestimates the
    // quotient by at most a few units; the remainder settles it exactly.
    auto high = static_cast<std::uint64_t>(numerator >> 64);
    std::uint64_t quotient = high + static_cast<std::uint64_t>((u128{high} * divisor.inverse_low) >> 64);
    u128 remainder = numerator - u128{quotient} * significand;
    while (remainder >= significand) {
        ++quotient;
        remainder -= significand;
    }
    return round_quotient(quotient, remainder, significand, dividend.exponent - divisor.value.exponent - scale);
}

extended multiply(extended a, extended b)
{
    // The product of two significands has 127 or 128 bits.
    u128 product = u128{a.significand} * b.significand;
    int exponent = a.exponent + b.exponent;
    if (product >> 127 == 0) {
        product <<= 1;
        --exponent;
    }
    auto high = static_cast<std::uint64_t>(product >> 64);
    auto low = static_cast<std::uint64_t>(product);
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    bool up = low > half || (low == half && (high & 1) != 0);
    return round_up_if(up, high, exponent + 64);
}

// value = 2^k x m with 1 <= m < 2, and m = a x (m / a) with a = 1 + i/256
// the table entry just below m. Then ln value = k ln 2 + ln a + 2 atanh y,
// y = (m - a) / (m + a), and 0 <= y < 2^-9.
unsigned __int128 natural_log_fixed(std::uint32_t value)
{
    int k = bit_length(value) - 1;
    std::uint64_t scaled_value = std::uint64_t{value} << 8;
    std::uint64_t scaled_a = (scaled_value >> k) << k;
    std::uint64_t i = (scaled_value >> k) - 256;
    // y = (256 value - (256 + i) 2^k) / (256 value + (256 + i) 2^k), exactly.
    u128 y = fixed_quotient(scaled_value - scaled_a, scaled_value + scaled_a);
    u128 atanh_y = fixed_multiply(y, atanh_series(fixed_multiply(y, y)));
    return static_cast<unsigned>(k) * ln_2_fixed + fixed(ln_table[i][0], ln_table[i][1]) + 2 * atanh_y;
}

namespace {
constexpr extended rounded_ln_2 = round_to_extended(ln_2_fixed, -fraction_bits, false);
} // namespace

constinit const extended ln_2 = rounded_ln_2;
constinit const prepared_divisor ln_2_divisor = prepare_divisor(rounded_ln_2);

extended natural_log(std::uint32_t value)
{
    return round_to_extended(natural_log_fixed(value), -fraction_bits, false);
}
