// How many storage words one screen takes:
// width x height x log2(colors) / word_bits, computed in a fixed order with
// fixed roundings so that every platform prints the same digits.
#pragma once

#include <cstdint>

namespace screenmem {

// Requires colors >= 2. The dialogue never passes fewer colours, nor a
// word of 0 bits: it reports those entries itself.
double bits_per_pixel(std::uint32_t colors);
// Requires word_bits >= 1 and colors >= 2.
double pixels_per_word(std::uint32_t word_bits, std::uint32_t colors);
// Requires word_bits >= 1 and colors >= 2; width and height may be 0.
double bytes_per_screen(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height);

} // namespace screenmem
