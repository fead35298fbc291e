// The whole dialogue: four prompts, the report of one screen's memory with
// the decimal points of its four figures in one column, and the question
// whether to repeat.
#pragma once

#include "calculator/keyboard.hpp"

#include <cstdint>

// Number of decimal digits of value; 0 has one.
std::uint8_t digit_count(std::uint64_t value);

// The integer part of a figure as "%lf" prints it, so that a figure that
// the printing rounds up to a new digit (9.9999996 shows as 10.000000) is
// aligned by the digits on screen.
std::uint64_t printed_integer_part(const printed_figure& figure);

// Prints the report of one screen size, from "\nIt takes" to the gigabytes.
void print_report(const keyboard& keys, double screen_size);

// Runs passes until the answer N or n (returns 0) or until the keys run
// out (returns 1).
int run_dialogue(const keyboard& keys);
