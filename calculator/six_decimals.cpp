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
// m x 2^-shift exactly, so this is m x 10^6 shifted by shift, with the
// bits shifted out deciding the rounding. 0 <= value < 2^44, so shift is
// at least 9 and the result fits 64 bits.
std::uint64_t millionths(double value)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    int shift = 1075 - static_cast<int>(bits >> 52);
    // Below 2^-42 (0 and the subnormals among them) a value is under half
    // a millionth.
    if (shift > 95)
        return 0;
    // Out of range, a defined shift and a meaningless figure.
    shift = shift < 9 ? 9 : shift;
    std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    uint128 scaled = uint128::product(m, million); // below 2^73
    // Beyond 63 bits of shift (below 2^-11), the scaled value 32 bits down,
    // with the bits shifted out kept as its lowest bit: the rounding tells
    // only whether any is set, and its half lies above them. So every
    // shift is one of 64 bits at most, chosen without a branch: which
    // side of 2^-11 a figure lies is a coin toss.
    bool far = shift > 63;
    std::uint64_t sticky = (scaled.low() << 32) != 0 ? 1 : 0;
    std::uint64_t high = far ? 0 : scaled.high();
    std::uint64_t low = far ? (scaled >> 32).low() | sticky : scaled.low();
    auto s = static_cast<unsigned>(far ? shift - 32 : shift); // 9 to 63
    std::uint64_t whole = low >> s | high << (64 - s);
    std::uint64_t rest = low & ((std::uint64_t{1} << s) - 1);
    // Half less one, and one more for an odd whole, carries the rest into
    // bit s exactly when it rounds up.
    std::uint64_t below_half = (std::uint64_t{1} << (s - 1)) - 1;
    return whole + ((rest + below_half + (whole & 1)) >> s);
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
    std::uint64_t words[3] = {first_four | middle_eight << 32, middle_eight >> 32 | with_point << 32,
                              with_point >> 32 | (last_eight >> 56) << 32};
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
