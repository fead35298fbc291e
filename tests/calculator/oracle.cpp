/*
 * Computes the reference figures in 64-bit MPFR steps and turns the program's own number types
 * into MPFR values for comparison.
 */
#include "tests/calculator/oracle.hpp"

using namespace screenmem;

namespace {

struct number {
    mpfr_t x;
    number() { mpfr_init2(x, 64); }
    ~number() { mpfr_clear(x); }
    // A copy would share the limbs, and both destructors would clear them.
    number(const number&) = delete;
};

} // namespace

oracle_figures oracle_formula(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    number ln_colors, ln_2, quotient, operand;
    oracle_figures figures;
    mpfr_set_ui(operand.x, colors, MPFR_RNDN);
    mpfr_log(ln_colors.x, operand.x, MPFR_RNDN);
    mpfr_set_ui(operand.x, 2, MPFR_RNDN);
    mpfr_log(ln_2.x, operand.x, MPFR_RNDN);
    mpfr_div(quotient.x, ln_colors.x, ln_2.x, MPFR_RNDN);
    figures.bits_per_pixel = mpfr_get_d(quotient.x, MPFR_RNDN);

    mpfr_set_ui(operand.x, word_bits, MPFR_RNDN);
    // Divides by the figure already rounded to double, not by the 64-bit quotient, so that
    // rounding carries into later steps.
    mpfr_div_d(quotient.x, operand.x, figures.bits_per_pixel, MPFR_RNDN);
    figures.pixels_per_word = mpfr_get_d(quotient.x, MPFR_RNDN);

    mpfr_set_ui(operand.x, width, MPFR_RNDN);
    mpfr_div_d(quotient.x, operand.x, figures.pixels_per_word, MPFR_RNDN);
    mpfr_mul_ui(quotient.x, quotient.x, height, MPFR_RNDN);
    figures.result = mpfr_get_d(quotient.x, MPFR_RNDN);
    return figures;
}

void set_extended(mpfr_t x, extended value)
{
    mpfr_set_uj_2exp(x, value.significand, value.exponent, MPFR_RNDN);
}

void set_fixed(mpfr_t x, uint128 value)
{
    // The high half counts units of 2^64 x 2^-120 = 2^-56.
    mpfr_set_uj_2exp(x, value.high(), 64 - 120, MPFR_RNDN);
    mpfr_t low;
    mpfr_init2(low, 64);
    mpfr_set_uj_2exp(low, value.low(), -120, MPFR_RNDN);
    // The halves do not overlap, so 128 bits hold the sum without rounding.
    mpfr_add(x, x, low, MPFR_RNDN);
    mpfr_clear(low);
}
