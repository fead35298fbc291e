// A double in fixed notation with six decimals, exactly as "%lf" prints
// it, worked out in the program's integer arithmetic so that no C
// library's printf decides a digit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace screenmem {

// The room a figure's text is written into: the longest text, 14 integer
// digits, the point and six decimals, is 21 characters, and the writing
// fills 24, in three whole words.
inline constexpr std::size_t six_decimals_size = 24;

// A report figure worked out once: its value in millionths, rounded as
// "%lf" rounds it (nearest, ties to even), the integer part its text
// shows and the length of the text, so that the report aligns it by the
// digits on screen (9.9999996 shows as 10.000000) and prints the same
// text. 0 <= value < 2^44.
struct printed_figure {
    std::uint64_t millionths;
    std::uint64_t integer_part;
    std::uint8_t size;
};
printed_figure format_figure(double value);

// The digit_count of the figure's integer part, counted when it was
// formatted: the length of its text less the point and six decimals.
constexpr std::uint8_t integer_digits(const printed_figure& figure)
{
    return static_cast<std::uint8_t>(figure.size - 7);
}

// Writes six_decimals_size characters at text, of which the first
// figure.size are the figure's text: at least one integer digit, a point
// and six decimals.
void write_figure(const printed_figure& figure, char* text);

// format_figure and write_figure in one; returns the size.
std::size_t format_six_decimals(double value, char* text);

} // namespace screenmem
