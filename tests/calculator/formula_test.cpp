/*
 * Compares the three figures of the formula with a stored table, with cases whose answer is known
 * beforehand, and with the MPFR oracle on a million random entries. Doubles are compared for exact
 * equality throughout, so a difference in the last bit fails.
 */
#include "calculator/formula.hpp"

#include "tests/calculator/oracle.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace screenmem;

namespace {

struct formula_case {
    std::uint32_t word_bits, colors, width, height;
    double bits_per_pixel, pixels_per_word, result;
};

const formula_case cases[] = {
#include "tests/formula_table.inc"
};

TEST(Formula, MatchesTheTableBitForBit)
{
    for (const formula_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word_bits << " bits, " << c.colors << " colours, " << c.width << " x " << c.height);
        EXPECT_EQ(bits_per_pixel(c.colors), c.bits_per_pixel);
        EXPECT_EQ(pixels_per_word(c.word_bits, c.colors), c.pixels_per_word);
        EXPECT_EQ(bytes_per_screen(c.word_bits, c.colors, c.width, c.height), c.result);
    }
}

TEST(Formula, PowersOfTwoGiveWholeBitsPerPixel)
{
    for (std::uint32_t k = 1; k <= 25; ++k)
        EXPECT_EQ(bits_per_pixel(std::uint32_t{1} << k), static_cast<double>(k)) << "2^" << k;
}

TEST(Formula, EmptyScreenIsExactlyZero)
{
    for (std::uint32_t word_bits : {1u, 7u, 64u})
        for (std::uint32_t colors : {2u, 3u, 33554431u, 33554432u}) {
            EXPECT_EQ(bytes_per_screen(word_bits, colors, 0, 65535), 0.0);
            EXPECT_EQ(bytes_per_screen(word_bits, colors, 65535, 0), 0.0);
            // Negative zero compares equal to 0.0, so the checks above would let it through; the
            // sign bit is looked at separately.
            EXPECT_FALSE(std::signbit(bytes_per_screen(word_bits, colors, 0, 0)));
        }
}

TEST(Formula, MatchesTheOracleOnRandomEntries)
{
    std::mt19937_64 random(20261220);
    std::uniform_int_distribution<std::uint32_t> bits(1, 64), colors(2, 33554432), small_colors(2, 1000), pixels(0, 65535);
    for (int n = 0; n < 1000000; ++n) {
        // One entry in four has at most 1000 colours, which a uniform draw up to 33554432 would
        // hardly ever give.
        std::uint32_t w = bits(random), c = n % 4 == 0 ? small_colors(random) : colors(random), x = pixels(random), y = pixels(random);
        oracle_figures expected = oracle_formula(w, c, x, y);
        // The oracle derives each figure from the one before, so the first assertion to fail names
        // the step that went astray.
        ASSERT_EQ(bits_per_pixel(c), expected.bits_per_pixel) << c;
        ASSERT_EQ(pixels_per_word(w, c), expected.pixels_per_word) << w << " " << c;
        ASSERT_EQ(bytes_per_screen(w, c, x, y), expected.result) << w << " " << c << " " << x << " " << y;
    }
}

} // namespace
