// The natural logarithm in fixed point: the power of two, a table, a series.
#include "calculator/logarithm.hpp"

#include "calculator/log_table.hpp"

namespace screenmem {

namespace {

constexpr int fraction_bits = log_fraction_bits;

// Fixed-point product, 120 fraction bits, truncated. Both factors stay
// below 2^122, so the result fits.
uint128 fixed_multiply(uint128 a, uint128 b)
{
    uint128 low = uint128::product(a.low(), b.low());
    uint128 cross1 = uint128::product(a.low(), b.high());
    uint128 cross2 = uint128::product(a.high(), b.low());
    uint128 middle = uint128{low.high()} + cross1.low() + cross2.low();
    uint128 high = uint128::product(a.high(), b.high()) + cross1.high() + cross2.high() + middle.high();
    return (high << (128 - fraction_bits)) | (middle.low() >> (fraction_bits - 64));
}

// ln 2 times 2^120, rounded to the nearest integer; obtained like the
// table in log_table.hpp.
constexpr uint128 ln_2_fixed{0xb17217f7d1cf79u, 0xabc9e3b39803f2f7u};

// 1/(2j + 1), the coefficients of atanh(y) / y = 1 + z/3 + z^2/5 + ...,
// z = y^2. With 0 <= y < 2^-9 the terms after these seven add less than
// 2^-128 to atanh y. The first three are kept with 120 fraction bits; the
// rest, which z^3 < 2^-54 scales down, need only 64.
constexpr int series_terms = 7;
constexpr int wide_terms = 3;
struct reciprocals {
    uint128 wide[wide_terms];
    std::uint64_t narrow[series_terms];
    constexpr reciprocals() : wide{}, narrow{}
    {
        for (int j = 0; j < wide_terms; ++j)
            wide[j] = (uint128{1} << fraction_bits) / (2 * static_cast<std::uint64_t>(j) + 1);
        for (int j = wide_terms; j < series_terms; ++j)
            narrow[j] = (uint128{1, 0} / (2 * static_cast<std::uint64_t>(j) + 1)).low();
    }
};
constexpr reciprocals odd_reciprocals;

// Horner's rule on z = y^2 for atanh(y) / y, in fixed point with 120
// fraction bits; each product is truncated.
uint128 atanh_series(uint128 z)
{
    std::uint64_t narrow_z = (z >> (fraction_bits - 64)).low();
    std::uint64_t tail = odd_reciprocals.narrow[series_terms - 1];
    for (int j = series_terms - 2; j >= wide_terms; --j)
        tail = odd_reciprocals.narrow[j] + uint128::product(narrow_z, tail).high();
    // z times the 64-bit tail (64 fraction bits) has 120 fraction bits once
    // the low 64 are dropped.
    uint128 series = odd_reciprocals.wide[wide_terms - 1] + uint128::product(z.high(), tail) + uint128::product(z.low(), tail).high();
    for (int j = wide_terms - 2; j >= 0; --j)
        series = odd_reciprocals.wide[j] + fixed_multiply(z, series);
    return series;
}

// p / q in fixed point, truncated, for p < 2^26 and q < 2^36: in two
// steps, so that no dividend passes 128 bits.
uint128 fixed_quotient(std::uint64_t p, std::uint64_t q)
{
    uint128 numerator{p, 0};
    uint128 first = numerator / q;
    uint128 second = (uint128{numerator % q} << (fraction_bits - 64)) / q;
    return (first << (fraction_bits - 64)) | second;
}

} // namespace

// value = 2^k x m with 1 <= m < 2, and m = a x (m / a) with a = 1 + i/256
// the table entry just below m. Then ln value = k ln 2 + ln a + 2 atanh y,
// y = (m - a) / (m + a), and 0 <= y < 2^-9.
uint128 natural_log_fixed(std::uint32_t value)
{
    int k = uint128{value}.bit_length() - 1;
    std::uint64_t scaled_value = std::uint64_t{value} << 8;
    std::uint64_t scaled_a = (scaled_value >> k) << k;
    std::uint64_t i = (scaled_value >> k) - 256;
    // y = (256 value - (256 + i) 2^k) / (256 value + (256 + i) 2^k), exactly.
    uint128 y = fixed_quotient(scaled_value - scaled_a, scaled_value + scaled_a);
    uint128 atanh_y = fixed_multiply(y, atanh_series(fixed_multiply(y, y)));
    return uint128{static_cast<std::uint64_t>(k)} * ln_2_fixed + uint128{ln_table[i][0], ln_table[i][1]} + (atanh_y << 1);
}

namespace {
constexpr extended rounded_ln_2 = round_to_extended(ln_2_fixed, -fraction_bits);
} // namespace

constinit const extended ln_2 = rounded_ln_2;
constinit const prepared_divisor ln_2_divisor = prepare_divisor(rounded_ln_2);

extended natural_log(std::uint32_t value)
{
    return round_to_extended(natural_log_fixed(value), -fraction_bits);
}

} // namespace screenmem
