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

// Each double is written as the shortest decimal that identifies it, so
// EXPECT_EQ compares bit for bit.
const formula_case cases[] = {
    {8, 256, 320, 200, 8, 1, 64000},
    {8, 16, 640, 480, 4, 2, 153600},
    {8, 2, 640, 480, 1, 8, 38400},
    {16, 65536, 1024, 768, 16, 1, 786432},
    {32, 16777216, 1024, 768, 24, 1.3333333333333333, 589824},
    {8, 8, 640, 480, 3, 2.6666666666666665, 115200},
    {8, 3, 640, 480, 1.584962500721156, 5.04743802857166, 60862.56002769239},
    {8, 3, 1024, 768, 1.584962500721156, 5.04743802857166, 155808.15367089253},
    {8, 100, 640, 480, 6.643856189774724, 1.2041199826559248, 255124.07768734943},
    {8, 1000, 800, 600, 9.965784284662087, 0.8027466551039498, 597947.0570797252},
    {64, 2, 1, 1, 1, 64, 0.015625},
    {1, 2, 1, 1, 1, 1, 1},
    {1, 33554432, 65535, 65535, 25, 0.04, 107370905625},
    {64, 33554432, 65535, 65535, 25, 2.56, 1677670400.390625},
    {7, 33554431, 65535, 65535, 24.999999957004338, 0.28000000048155144, 15338700777.191525},
    {8, 256, 0, 200, 8, 1, 0},
    {8, 256, 320, 0, 8, 1, 0},
    // (1/7) x 7 rounds up across a power of two: the carry out of the
    // significand raises the exponent.
    {7, 2, 1, 7, 1, 7, 1},
    // An exact tie in the last product, 1023.75 at 64 bits, goes to even.
    {32, 16777216, 455, 3, 24, 1.3333333333333333, 1023.75},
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
            EXPECT_FALSE(std::signbit(bytes_per_screen(word_bits, colors, 0, 0)));
        }
}

TEST(Formula, MatchesTheOracleOnRandomEntries)
{
    std::mt19937_64 random(20261220);
    std::uniform_int_distribution<std::uint32_t> bits(1, 64), colors(2, 33554432), small_colors(2, 1000), pixels(0, 65535);
    for (int n = 0; n < 1000000; ++n) {
        std::uint32_t w = bits(random), c = n % 4 == 0 ? small_colors(random) : colors(random), x = pixels(random), y = pixels(random);
        oracle_figures expected = oracle_formula(w, c, x, y);
        ASSERT_EQ(bits_per_pixel(c), expected.bits_per_pixel) << c;
        ASSERT_EQ(pixels_per_word(w, c), expected.pixels_per_word) << w << " " << c;
        ASSERT_EQ(bytes_per_screen(w, c, x, y), expected.result) << w << " " << c << " " << x << " " << y;
    }
}

} // namespace
