// "%lf" of a double in integer arithmetic: scaled by 10^6, rounded half-even.
#include "calculator/six_decimals.hpp"

#include "calculator/uint128.hpp"

#include <bit>

namespace screenmem {

// Not std::to_chars: its floating-point form lives in libstdc++.so (start-up
// 1.8 times the floor), or linked in adds some 180 KB and still loads libm.

namespace {

constexpr std::uint64_t million = 1000000;

// value x 10^6 rounded to the nearest integer, ties to even. A double is
// m x 2^e exactly, so this is m x 10^6 shifted by e, with the bits shifted
// out deciding the rounding.
std::uint64_t millionths(double value)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    auto biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    uint128 scaled = uint128::product(m, million);
    if (e >= 0)
        return (scaled << e).low();
    int shift = -e;
    // scaled < 2^73, so beyond 127 bits it is below half a unit.
    if (shift > 127)
        return 0;
    std::uint64_t whole = (scaled >> shift).low();
    uint128 rest = scaled & ((uint128{1} << shift) - 1);
    uint128 half = uint128{1} << (shift - 1);
    bool up = rest > half || (rest == half && (whole & 1) != 0);
    return whole + (up ? 1 : 0);
}

// The text of millionths / 10^6; returns its size.
std::size_t write_six_decimals(std::uint64_t scaled, char* text)
{
    std::uint64_t integer_part = scaled / million;
    auto fraction = static_cast<std::uint32_t>(scaled % million);
    char digits[six_decimals_size];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + integer_part % 10);
        integer_part /= 10;
    } while (integer_part > 0);
    std::size_t size = 0;
    while (count > 0)
        text[size++] = digits[--count];
    text[size++] = '.';
    for (std::uint32_t place = 100000; place > 0; place /= 10)
        text[size++] = static_cast<char>('0' + fraction / place % 10);
    return size;
}

} // namespace

std::size_t format_six_decimals(double value, char* text)
{
    return write_six_decimals(millionths(value), text);
}

printed_figure format_figure(double value)
{
    static_assert(sizeof printed_figure::text >= six_decimals_size);
    std::uint64_t scaled = millionths(value);
    printed_figure figure{};
    figure.size = static_cast<std::uint8_t>(write_six_decimals(scaled, figure.text));
    figure.integer_part = scaled / million;
    return figure;
}

} // namespace screenmem
