// The screen memory formula, step by step in its fixed order.
#include "calculator/formula.hpp"

#include "calculator/clear_rounding.hpp"
#include "calculator/logarithm.hpp"

namespace screenmem {

// Each step is formed with a 64-bit significand, rounded to nearest even;
// bits_per_pixel and pixels_per_word are rounded once more, to double, and
// the words per line are not. The order is part of the figure: dividing
// before multiplying, and rounding exactly here, settles its last digit.
//
// Each step is written twice: exactly, in the extended type, and the quick
// way (clear_rounding.hpp), which gives the same double wherever it gives
// one. The exact steps are kept out of line: on random entries one step
// or another takes them for about 2 entries in 100.

namespace {

[[gnu::noinline]] double exact_bits_per_pixel(std::uint32_t colors)
{
    return to_double(divide(natural_log(colors), ln_2));
}

[[gnu::noinline]] double exact_pixels_per_word(std::uint32_t word_bits, double bits)
{
    return to_double(divide(extended_from_integer(word_bits), extended_from_double(bits)));
}

[[gnu::noinline]] double exact_bytes_per_screen(std::uint32_t width, std::uint32_t height, double pixels)
{
    extended words_per_line = divide(extended_from_integer(width), extended_from_double(pixels));
    return to_double(multiply(words_per_line, extended_from_integer(height)));
}

// ln colors / ln 2 on its way to double moves by under 3.01 x 2^-64 of
// itself, 1.18 units of log2_fixed at 25 bits, on top of log2_fixed's own
// 2 units.
constexpr std::uint64_t log2_slack = 4;

inline double quick_bits_per_pixel(std::uint32_t colors)
{
    if (std::optional<double> clear = nearest_double_if_clear(log2_fixed(colors), log2_fraction_bits, log2_slack))
        return *clear;
    return exact_bits_per_pixel(colors);
}

inline double quick_pixels_per_word(std::uint32_t word_bits, std::uint32_t colors)
{
    double bits = quick_bits_per_pixel(colors);
    if (std::optional<double> clear = quotient_if_clear(word_bits, bits, one_rounding_slack))
        return *clear;
    return exact_pixels_per_word(word_bits, bits);
}

} // namespace

double bits_per_pixel(std::uint32_t colors)
{
    return quick_bits_per_pixel(colors);
}

double pixels_per_word(std::uint32_t word_bits, std::uint32_t colors)
{
    return quick_pixels_per_word(word_bits, colors);
}

// width / pixels_per_word, kept in 64 bits, times height: the same double
// as (width x height) / pixels_per_word wherever that is clear by the two
// roundings on its way.
double bytes_per_screen(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    double pixels = quick_pixels_per_word(word_bits, colors);
    if (std::optional<double> clear = quotient_if_clear(std::uint64_t{width} * height, pixels, two_roundings_slack))
        return *clear;
    return exact_bytes_per_screen(width, height, pixels);
}

} // namespace screenmem
