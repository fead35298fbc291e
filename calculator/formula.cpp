#include "calculator/formula.hpp"

#include <cmath>

// long double is the x87 80-bit format here: every quotient and product is
// formed with a 64-bit significand and rounded to double only where the
// figure is defined to be.
static_assert(sizeof(long double) >= 10, "needs the 80-bit extended format");

double bits_per_pixel(std::uint32_t colors)
{
    long double ln_colors = logl(static_cast<double>(colors));
    long double ln_2 = logl(2.0f);
    return static_cast<double>(ln_colors / ln_2);
}

double pixels_per_word(std::uint32_t word_bits, std::uint32_t colors)
{
    return static_cast<double>(static_cast<long double>(word_bits) / bits_per_pixel(colors));
}

double bytes_per_screen(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    long double words_per_line = static_cast<long double>(width) / pixels_per_word(word_bits, colors);
    return static_cast<double>(words_per_line * static_cast<long double>(height));
}
