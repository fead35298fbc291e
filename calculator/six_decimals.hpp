// A double in fixed notation with six decimals, exactly as "%lf" prints
// it, worked out in the program's integer arithmetic so that no C
// library's printf decides a digit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace screenmem {

// The longest text: 14 integer digits, the point and six decimals.
inline constexpr std::size_t six_decimals_size = 21;

// Writes value, 0 <= value < 2^44, with at least one integer digit, a
// point and six decimals, the last one rounded to nearest, ties to even;
// returns the number of characters written (no terminating zero).
std::size_t format_six_decimals(double value, char* text);

// A report figure formatted once, with the integer part its text shows,
// so that the report aligns it by the digits on screen (9.9999996 shows
// as 10.000000) and prints the same text.
struct printed_figure {
    char text[24];
    std::uint8_t size;
    std::uint64_t integer_part;
};
printed_figure format_figure(double value);

} // namespace screenmem
