// The formula worked out by MPFR, step for step, each step correctly
// rounded to a 64-bit significand and, where the figure says so, once more
// to double: the reference the program's own arithmetic must meet exactly.
#pragma once

#include "calculator/extended.hpp"
#include "calculator/uint128.hpp"

#include <cstdint>
#include <mpfr.h>

struct oracle_figures {
    double bits_per_pixel, pixels_per_word, result;
};

oracle_figures oracle_formula(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height);

// An exact copy of value in x, which needs at least 64 bits of precision.
void set_extended(mpfr_t x, screenmem::extended value);
// value x 2^-120 exactly; x needs at least 128 bits of precision.
void set_fixed(mpfr_t x, screenmem::uint128 value);
