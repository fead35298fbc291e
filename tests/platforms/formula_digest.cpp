// Prints bits_per_pixel, pixels_per_word and the screen size, as exact
// hexadecimal doubles, for a fixed list of entries and 10^5 pseudo-random
// ones. Built with other compilers, flags and CPUs, it must print the same.
#include "calculator/formula.hpp"

#include <cstdint>
#include <cstdio>

using namespace screenmem;

namespace {

// splitmix64: the same sequence everywhere, unlike the standard
// distributions.
std::uint64_t next(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

void print_figures(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    std::printf("%u %u %u %u %a %a %a\n", word_bits, colors, width, height, bits_per_pixel(colors), pixels_per_word(word_bits, colors),
                bytes_per_screen(word_bits, colors, width, height));
}

} // namespace

int main()
{
    // The entries of the formula's table, the figures left for the unit
    // test to check.
    struct formula_case {
        std::uint32_t word_bits, colors, width, height;
        double bits_per_pixel, pixels_per_word, result;
    };
    const formula_case listed[] = {
#include "tests/formula_table.inc"
    };
    for (const formula_case& entry : listed)
        print_figures(entry.word_bits, entry.colors, entry.width, entry.height);
    std::uint64_t state = 20261220;
    for (int n = 0; n < 100000; ++n) {
        std::uint32_t word_bits = 1 + next(state) % 64;
        std::uint32_t colors = 2 + next(state) % 33554431;
        std::uint32_t width = next(state) % 65536;
        std::uint32_t height = next(state) % 65536;
        print_figures(word_bits, colors, width, height);
    }
}
