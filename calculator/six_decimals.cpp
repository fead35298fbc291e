// "%lf" of a double in integer arithmetic: scaled by 10^6, rounded half-even.
#include "calculator/six_decimals.hpp"

#include "calculator/digit_count.hpp"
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

// The eight digits of n < 10^8 as characters in one word, the first in
// the low byte, so that texts are built in 64-bit words and stored whole.
// Two lanes of four digits, then four of two, then eight of one: each
// step divides every lane at once, by a multiplication that is exact in
// the lane's range (10486 / 2^20 for a hundredth below 10^4, 103 / 2^10
// for a tenth below 100).
std::uint64_t eight_digits(std::uint64_t n)
{
    std::uint64_t fours = n / 10000 | (n % 10000) << 32;
    std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007f0000007f;
    std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
    std::uint64_t tens = (twos * 103 >> 10) & 0x000f000f000f000f;
    std::uint64_t ones = tens | (twos - tens * 10) << 8;
    return ones + 0x3030303030303030;
}

// Stores word's eight characters at text, the first at the lowest
// address, on any byte order.
void store_word(char* text, std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int byte = 0; byte < 8; ++byte, word >>= 8)
            swapped = swapped << 8 | (word & 0xff);
        word = swapped;
    }
    std::memcpy(text, &word, 8);
}

} // namespace

printed_figure format_figure(double value)
{
    std::uint64_t scaled = millionths(value);
    std::uint64_t integer_part = scaled / million;
    return {scaled, integer_part, static_cast<std::uint8_t>(digit_count(integer_part) + 7)};
}

// The millionths' 20 places, 14 integer digits and six decimals, are
// built as three groups of eight digits (of which the first shows its
// last four) with the point put in before the last six, 21 characters in
// three words; the leading zeros that the figure does not print are
// shifted out, and the words stored whole. Every entry takes the same
// steps, and no store is read back before the output goes.
void write_figure(const printed_figure& figure, char* text)
{
    constexpr std::uint64_t hundred_million = 100000000;
    std::uint64_t upper = figure.millionths / hundred_million;
    std::uint64_t first_four = eight_digits(upper / hundred_million) >> 32;
    std::uint64_t middle_eight = eight_digits(upper % hundred_million);
    std::uint64_t last_eight = eight_digits(figure.millionths % hundred_million);
    // The last eight's two integer digits, the point, and its six decimals
    // one character on, the last of them in a word of its own.
    std::uint64_t with_point = (last_eight & 0xffff) | std::uint64_t{'.'} << 16 | (last_eight << 8 & ~std::uint64_t{0xffffff});
    std::uint64_t words[3] = {first_four | middle_eight << 32, middle_eight >> 32 | with_point << 32, with_point >> 32 | (last_eight >> 56) << 32};
    // Shifted by whole words, then by the bits left, with no shift by 64.
    unsigned shift = 8u * (14u - (figure.size - 7u));
    bool by_a_word = shift >= 64;
    std::uint64_t first = by_a_word ? words[1] : words[0];
    std::uint64_t second = by_a_word ? words[2] : words[1];
    std::uint64_t third = by_a_word ? 0 : words[2];
    unsigned bits = shift & 63;
    store_word(text, first >> bits | (second << 1) << (63 - bits));
    store_word(text + 8, second >> bits | (third << 1) << (63 - bits));
    store_word(text + 16, third >> bits);
}

std::size_t format_six_decimals(double value, char* text)
{
    printed_figure figure = format_figure(value);
    write_figure(figure, text);
    return figure.size;
}

} // namespace screenmem
