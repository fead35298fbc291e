// Every colour count the entry accepts, 2 to 2^25: the logarithm rounds to
// the correctly rounded 64-bit value and bits_per_pixel equals the
// oracle's. Also measures how far the fixed-point logarithm strays from
// the exact one before it is rounded, and its base-2 form from log2.
#include "calculator/formula.hpp"
#include "calculator/logarithm.hpp"
#include "tests/calculator/oracle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace screenmem;

namespace {

constexpr std::uint32_t largest_colors = 33554432;

struct sweep_result {
    std::uint64_t wrong_logarithms = 0;
    std::uint64_t wrong_bits_per_pixel = 0;
    std::uint64_t unprovable = 0;
    double largest_error = 0;      // in units of 2^-120
    double largest_log2_error = 0; // of log2_fixed, in units of 2^-58
    std::uint32_t first_wrong = 0;
};

sweep_result sweep(std::uint32_t first, std::uint32_t step)
{
    sweep_result result;
    mpfr_t exact, ours, rounded, ln_2_exact, quotient, ln_2_precise, log2_exact;
    mpfr_inits2(128, exact, ours, ln_2_precise, log2_exact, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ui(ln_2_precise, 2, MPFR_RNDN);
    mpfr_log(ln_2_precise, ln_2_precise, MPFR_RNDN);
    mpfr_inits2(64, rounded, ln_2_exact, quotient, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ui(ln_2_exact, 2, MPFR_RNDN);
    mpfr_log(ln_2_exact, ln_2_exact, MPFR_RNDN);
    for (std::uint32_t colors = first; colors <= largest_colors; colors += step) {
        // ln colors to 128 bits, within half a unit of its last place.
        mpfr_set_ui(exact, colors, MPFR_RNDN);
        mpfr_log(exact, exact, MPFR_RNDN);
        set_fixed(ours, natural_log_fixed(colors));
        mpfr_sub(ours, ours, exact, MPFR_RNDN);
        mpfr_mul_2si(ours, ours, 120, MPFR_RNDN);
        result.largest_error = std::max(result.largest_error, std::fabs(mpfr_get_d(ours, MPFR_RNDN)));
        // log2_fixed against log2 colors to 128 bits.
        mpfr_div(log2_exact, exact, ln_2_precise, MPFR_RNDN);
        mpfr_set_uj_2exp(ours, log2_fixed(colors), -log2_fraction_bits, MPFR_RNDN);
        mpfr_sub(ours, ours, log2_exact, MPFR_RNDN);
        mpfr_mul_2si(ours, ours, log2_fraction_bits, MPFR_RNDN);
        result.largest_log2_error = std::max(result.largest_log2_error, std::fabs(mpfr_get_d(ours, MPFR_RNDN)));
        // Rounding the 128-bit value once more gives the correctly rounded
        // 64-bit logarithm unless it lies too near a halfway point, which
        // mpfr_can_round rules out.
        if (!mpfr_can_round(exact, 126, MPFR_RNDN, MPFR_RNDN, 64)) {
            ++result.unprovable;
            continue;
        }
        mpfr_set(rounded, exact, MPFR_RNDN);
        set_extended(quotient, natural_log(colors));
        if (!mpfr_equal_p(quotient, rounded)) {
            if (result.wrong_logarithms++ == 0)
                result.first_wrong = colors;
            continue;
        }
        mpfr_div(quotient, rounded, ln_2_exact, MPFR_RNDN);
        if (bits_per_pixel(colors) != mpfr_get_d(quotient, MPFR_RNDN) && result.wrong_bits_per_pixel++ == 0)
            result.first_wrong = colors;
    }
    mpfr_clears(exact, ours, rounded, ln_2_exact, quotient, ln_2_precise, log2_exact, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
    return result;
}

TEST(ExhaustiveLogarithm, EveryColourCountRoundsCorrectly)
{
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<sweep_result> results(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&results, t, threads] { results[t] = sweep(2 + t, threads); });
    for (std::thread& worker : workers)
        worker.join();
    sweep_result total;
    for (const sweep_result& part : results) {
        total.wrong_logarithms += part.wrong_logarithms;
        total.wrong_bits_per_pixel += part.wrong_bits_per_pixel;
        total.unprovable += part.unprovable;
        total.largest_error = std::max(total.largest_error, part.largest_error);
        total.largest_log2_error = std::max(total.largest_log2_error, part.largest_log2_error);
        if (part.first_wrong != 0)
            total.first_wrong = part.first_wrong;
    }
    std::printf("largest error of the fixed-point logarithm: %.3f units of 2^-120\n", total.largest_error);
    EXPECT_LE(total.largest_error, log_error_measured_limit);
    // bits_per_pixel's quick way counts on this.
    std::printf("largest error of log2_fixed: %.3f units of 2^-58\n", total.largest_log2_error);
    EXPECT_LT(total.largest_log2_error, 2.0);
    EXPECT_EQ(total.unprovable, 0u);
    EXPECT_EQ(total.wrong_logarithms, 0u) << "e.g. " << total.first_wrong;
    EXPECT_EQ(total.wrong_bits_per_pixel, 0u) << "e.g. " << total.first_wrong;
}

} // namespace
