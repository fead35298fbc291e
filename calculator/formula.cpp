// The screen memory formula, step by step in its fixed order.
#include "calculator/formula.hpp"

#include "calculator/logarithm.hpp"

namespace screenmem {

// Each step is formed with a 64-bit significand, rounded to nearest even;
// bits_per_pixel and pixels_per_word are rounded once more, to double, and
// the words per line are not. The order is part of the figure: dividing
// before multiplying, and rounding exactly here, settles its last digit.

double bits_per_pixel(std::uint32_t colors)
{
    return to_double(divide(natural_log(colors), ln_2));
}

double pixels_per_word(std::uint32_t word_bits, std::uint32_t colors)
{
    return to_double(divide(extended_from_integer(word_bits), extended_from_double(bits_per_pixel(colors))));
}

double bytes_per_screen(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    extended words_per_line = divide(extended_from_integer(width), extended_from_double(pixels_per_word(word_bits, colors)));
    return to_double(multiply(words_per_line, extended_from_integer(height)));
}

} // namespace screenmem
