#include "calculator/six_decimals.hpp"

#include "calculator/formula.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace screenmem;

namespace {

constexpr double largest = 17592186044416.0; // 2^44, the formatter's limit, far above every report figure

std::string ours(double value)
{
    char text[six_decimals_size];
    printed_figure figure = format_figure(value);
    write_figure(figure, text);
    return {text, figure.size};
}

std::string printf_six(double value)
{
    char text[64];
    int size = std::snprintf(text, sizeof text, "%.6f", value);
    return {text, static_cast<std::size_t>(size)};
}

double ulps_away(double value, int ulps)
{
    for (; ulps > 0; --ulps)
        value = std::nextafter(value, INFINITY);
    for (; ulps < 0 && value > 0; ++ulps)
        value = std::nextafter(value, 0.0);
    return value;
}

// Each kind of double that can go wrong, with how many to draw; a source
// returns the n-th value of its kind.
struct source {
    const char* kind;
    int count;
    std::function<double(std::mt19937_64&, int)> value;
};

const source sources[] = {
    {"uniform", 2000000, [](std::mt19937_64& r, int) { return std::uniform_real_distribution<double>(0, largest)(r); }},
    {"log-uniform", 2000000, [](std::mt19937_64& r, int) { return std::exp2(std::uniform_real_distribution<double>(-40, 37)(r)); }},
    // Around 2^-11, where the shift passes 63 bits, and 2^-42, below which
    // every value is 0.000000.
    {"tiny", 1000000, [](std::mt19937_64& r, int) { return std::exp2(std::uniform_real_distribution<double>(-60, -8)(r)); }},
    {"powers of two and their neighbours", 100 * 7, [](std::mt19937_64&, int n) { return ulps_away(std::exp2(n / 7 - 60), n % 7 - 3); }},
    // A six-decimal midpoint is a double only as an odd multiple of 2^-7:
    // the exact ties, and their neighbours a few ulps either side.
    {"ties", 2000000,
     [](std::mt19937_64& r, int n) {
         double tie = static_cast<double>(2 * (r() % (std::uint64_t{1} << 43)) + 1) / 128;
         return ulps_away(tie, n % 7 - 3);
     }},
    {"near (k + 0.5) 10^-6", 2000000,
     [](std::mt19937_64& r, int n) {
         double k = static_cast<double>(r() % 100000000000000u);
         return ulps_away((k + 0.5) * 1e-6, n % 5 - 2);
     }},
    {"10^k and 10^k - 5 10^-7", 41 * 2 * 12,
     [](std::mt19937_64&, int n) {
         double power = std::pow(10.0, n / 82);
         double base = n % 82 < 41 ? power : power - 5e-7;
         return ulps_away(base, n % 41 - 20);
     }},
    {"0 and the smallest doubles", 100, [](std::mt19937_64&, int n) { return ulps_away(0.0, n); }},
};

TEST(SixDecimals, EqualsPrintfOnEveryKindOfDouble)
{
    std::mt19937_64 random(6);
    for (const source& s : sources) {
        SCOPED_TRACE(s.kind);
        for (int n = 0; n < s.count; ++n) {
            double value = s.value(random, n);
            if (value >= largest)
                continue;
            ASSERT_EQ(ours(value), printf_six(value)) << std::hexfloat << value;
        }
    }
}

// Below 2^-11 the formatter drops the low 32 bits of m x 10^6 and keeps
// only whether any was set. Doubles m x 2^-64 whose m x 10^6 lies just
// above a half, by less than 2^32 units, round up; without the dropped
// bits they would look like ties and go to an even whole. Such m are
// found by solving m x 15625 x 64 = 2^63 + 64 j (mod 2^64) for small j.
TEST(SixDecimals, JustAboveHalfBelowTwoToMinusEleven)
{
    // 15625 is odd: its inverse mod 2^58 by Newton's iteration.
    std::uint64_t inverse = 15625;
    for (int step = 0; step < 6; ++step)
        inverse *= 2 - 15625 * inverse;
    const std::uint64_t mod_58 = (std::uint64_t{1} << 58) - 1;
    int found = 0;
    for (std::uint64_t j = 1; j < (std::uint64_t{1} << 26) && found < 20; ++j) {
        std::uint64_t m = (((std::uint64_t{1} << 57) + j) * inverse) & mod_58;
        if (m < (std::uint64_t{1} << 52) || m >= (std::uint64_t{1} << 53))
            continue;
        double value = std::ldexp(static_cast<double>(m), -64);
        // Whole millionths even: a tie would stay down.
        if (static_cast<std::uint64_t>(value * 1e6) % 2 != 0)
            continue;
        ++found;
        ASSERT_EQ(ours(value), printf_six(value)) << std::hexfloat << value;
    }
    EXPECT_EQ(found, 20);
}

// What the report prints: every figure of random entries and its three
// unit values.
TEST(SixDecimals, EqualsPrintfOnTheFormulasFigures)
{
    std::mt19937_64 random(20261220);
    std::uniform_int_distribution<std::uint32_t> bits(1, 64), colors(2, 33554432), pixels(0, 65535);
    for (int n = 0; n < 500000; ++n) {
        double figure = bytes_per_screen(bits(random), colors(random), pixels(random), pixels(random));
        for (int unit = 0; unit < 4; ++unit, figure /= 1024)
            ASSERT_EQ(ours(figure), printf_six(figure)) << std::hexfloat << figure;
    }
}

} // namespace
