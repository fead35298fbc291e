// "%lf" of a double in integer arithmetic: scaled by 10^6, rounded half-even.
#include "calculator/six_decimals.hpp"

#include "calculator/uint128.hpp"

#include <bit>
#include <cstring>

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
    // Half less one, and one more for an odd whole, carries the rest into
    // bit shift exactly when it rounds up: no branch on a coin toss.
    uint128 below_half = (uint128{1} << (shift - 1)) - 1;
    return whole + ((rest + below_half + (whole & 1)) >> shift).low();
}

// "00" to "99", so that each division by 100 gives two digits.
struct digit_pairs {
    char of[200];
    constexpr digit_pairs() : of{}
    {
        for (std::size_t n = 0; n < 100; ++n) {
            of[2 * n] = static_cast<char>('0' + n / 10);
            of[2 * n + 1] = static_cast<char>('0' + n % 10);
        }
    }
};
constexpr digit_pairs pairs;

// The text of millionths / 10^6, written from its last digit back;
// returns its size.
std::size_t write_six_decimals(std::uint64_t scaled, char* text)
{
    char digits[six_decimals_size + 1];
    char* end = digits + sizeof digits;
    char* at = end;
    auto put_pair = [&at](std::uint64_t pair) {
        at -= 2;
        std::memcpy(at, pairs.of + 2 * pair, 2);
    };
    std::uint64_t integer_part = scaled / million;
    std::uint64_t fraction = scaled % million;
    for (int pair = 0; pair < 3; ++pair, fraction /= 100)
        put_pair(fraction % 100);
    *--at = '.';
    for (; integer_part >= 100; integer_part /= 100)
        put_pair(integer_part % 100);
    if (integer_part >= 10)
        put_pair(integer_part);
    else
        *--at = static_cast<char>('0' + integer_part);
    auto size = static_cast<std::size_t>(end - at);
    std::memcpy(text, at, size);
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
