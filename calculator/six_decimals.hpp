// A double in fixed notation with six decimals, exactly as "%lf" prints
// it, worked out in the program's integer arithmetic so that no C
// library's printf decides a digit.
//
// Inline, so that the report can format its four figures side by side
// and write each straight into its output; the writing itself is one
// routine out of line, which the four share.
//
// Not std::to_chars: its floating-point form lives in the C++ library,
// and the program loads the C library only.
#pragma once

#include "calculator/binary64.hpp"
#include "calculator/digit_count.hpp"
#include "calculator/uint128.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace screenmem {

// A report's figures lie in 0 <= value < 2^44: no screen takes more.
inline constexpr std::uint64_t figure_limit = std::uint64_t{1} << 44;
// The point and the six decimals of a figure's text.
inline constexpr std::size_t decimals_size = 7;
// The widest figure's integer digits (14), and its text (21 characters).
inline constexpr std::uint8_t widest_integer_digits = digit_count(figure_limit - 1);
inline constexpr std::size_t widest_figure_size = widest_integer_digits + decimals_size;
// The room a figure's text is written into: the widest text, in whole
// words of eight characters.
inline constexpr std::size_t six_decimals_size = (widest_figure_size + 7) / 8 * 8;

// A report figure worked out once: its value in millionths, rounded as
// "%lf" rounds it (nearest, ties to even), the integer part its text
// shows and the length of the text, so that the report aligns it by the
// digits on screen (9.9999996 shows as 10.000000) and prints the same
// text. 0 <= value < figure_limit.
struct printed_figure {
    std::uint64_t millionths;
    std::uint64_t integer_part;
    std::uint8_t size;
};

namespace six_decimals_detail {

inline constexpr std::uint64_t million = 1000000;

// value x 10^6 rounded to the nearest integer, ties to even. A double is
// m x 2^-shift exactly, so this is m x 10^6 shifted by shift, with the
// bits shifted out deciding the rounding. 0 <= value < figure_limit, so
// shift is at least 9 and the result fits 64 bits.
inline std::uint64_t millionths(double value)
{
    double_parts parts = parts_of(value);
    int shift = -parts.exponent;
    // Below 2^-42 (0 and the subnormals among them) a value is under half
    // a millionth.
    if (shift > 95)
        return 0;
    // Out of range, a defined shift and a meaningless figure.
    shift = shift < 9 ? 9 : shift;
    uint128 scaled = uint128::product(parts.significand, million); // below 2^73
    // Beyond 63 bits of shift (below 2^-11), the scaled value 32 bits down,
    // with the bits shifted out kept as its lowest bit: the rounding tells
    // only whether any is set, and its half lies above them. So every
    // shift is one of 64 bits at most. A report's figures lie above 2^-11
    // but for the smallest screens.
    bool beyond_a_word = shift > 63;
    std::uint64_t sticky = (scaled.low() << 32) != 0 ? 1 : 0;
    std::uint64_t high = beyond_a_word ? 0 : scaled.high();
    std::uint64_t low = beyond_a_word ? (scaled >> 32).low() | sticky : scaled.low();
    auto s = static_cast<unsigned>(beyond_a_word ? shift - 32 : shift); // 9 to 63
    std::uint64_t whole = low >> s | high << (64 - s);
    // The bits shifted out, at the top of a word.
    std::uint64_t rest = low << (64 - s);
    return whole + round_bit(rest, 64, whole);
}

// The characters of "00" to "99", the first in the low byte: with the
// first character of a text at the lowest bits, texts are built in
// 64-bit words and stored whole.
struct digit_pairs {
    std::uint64_t of[100];
    constexpr digit_pairs() : of{}
    {
        for (std::uint64_t n = 0; n < 100; ++n)
            of[n] = ('0' + n / 10) | ('0' + n % 10) << 8;
    }
};
inline constexpr digit_pairs pairs;

// The six digits of n < 10^6 and the eight of n < 10^8, each as one
// word. Each pair is two divisions and a load away from n: digits worked
// out on lanes by multiplications take fewer instructions but wait
// longer, each step for the one before, and the report waits for its
// figures.
inline std::uint64_t six_digits(std::uint32_t n)
{
    return pairs.of[n / 10000] | pairs.of[n / 100 % 100] << 16 | pairs.of[n % 100] << 32;
}
inline std::uint64_t eight_digits(std::uint32_t n)
{
    std::uint32_t high = n / 10000, low = n % 10000;
    return pairs.of[high / 100] | pairs.of[high % 100] << 16 | pairs.of[low / 100] << 32 | pairs.of[low % 100] << 48;
}

// Stores word's eight characters at text, the first at the lowest
// address, on any byte order.
inline void store_word(char* text, std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int byte = 0; byte < 8; ++byte, word >>= 8)
            swapped = swapped << 8 | (word & 0xff);
        word = swapped;
    }
    std::memcpy(text, &word, 8);
}

} // namespace six_decimals_detail

inline printed_figure format_figure(double value)
{
    constexpr std::uint8_t decimals = decimals_size - 1;
    std::uint64_t scaled = six_decimals_detail::millionths(value);
    // The integer part's digits are the millionths' less the decimals, and
    // one at least: counted without waiting for the division.
    std::uint8_t digits = digit_count(scaled);
    std::uint8_t integer = digits > decimals ? digits - decimals : 1;
    return {scaled, scaled / six_decimals_detail::million, static_cast<std::uint8_t>(integer + decimals_size)};
}

// The digit_count of the figure's integer part, counted when it was
// formatted: the length of its text less the point and six decimals.
constexpr std::uint8_t integer_digits(const printed_figure& figure)
{
    return static_cast<std::uint8_t>(figure.size - decimals_size);
}

// Writes at most six_decimals_size characters at text, of which the
// first figure.size are the figure's text: at least one integer digit, a
// point and six decimals. The integer places, the point and the six
// decimals are built in whole words with leading zeros, the zeros that
// the figure does not print are shifted out, and the words stored whole:
// no store is read back before the output goes. Up to eight integer
// digits, the most common, take two words; more take three, and the
// digits above the eighth.
[[gnu::noinline]] inline void write_figure(const printed_figure& figure, char* text)
{
    using namespace six_decimals_detail;
    auto fraction = static_cast<std::uint32_t>(figure.millionths - figure.integer_part * million);
    std::uint64_t point_six = '.' | six_digits(fraction) << 8;
    unsigned digits = integer_digits(figure);
    if (digits <= 8) {
        std::uint64_t low_eight = eight_digits(static_cast<std::uint32_t>(figure.integer_part));
        // The text is the low_eight word shifted right by bits, the places
        // of the digits not printed, with the next word's first bytes moved
        // up into the places freed: shifted left by 64 - bits. With eight
        // digits bits is 0 and nothing may move up, but a shift by 64 is
        // undefined; shifting by 1 and then by 63 - bits moves it by
        // 64 - bits with each shift below 64, and gives 0 there.
        unsigned bits = 8u * (8u - digits);
        store_word(text, low_eight >> bits | (point_six << 1) << (63 - bits));
        store_word(text + 8, point_six >> bits);
        return;
    }
    auto high = static_cast<std::uint32_t>(figure.integer_part / 100000000);
    auto low = static_cast<std::uint32_t>(figure.integer_part % 100000000);
    std::uint64_t high_six = six_digits(high);
    std::uint64_t low_eight = eight_digits(low);
    std::uint64_t words[3] = {high_six | low_eight << 48, low_eight >> 16 | point_six << 48, point_six >> 16};
    // As above, over three words, which hold fourteen integer places.
    constexpr unsigned places = 6 + 8;
    static_assert(widest_integer_digits <= places && six_decimals_size >= 3 * sizeof(std::uint64_t));
    unsigned bits = 8u * (places - digits);
    store_word(text, words[0] >> bits | (words[1] << 1) << (63 - bits));
    store_word(text + 8, words[1] >> bits | (words[2] << 1) << (63 - bits));
    store_word(text + 16, words[2] >> bits);
}

} // namespace screenmem
