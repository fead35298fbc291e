// printf-style output through the console port, for the conversions the
// program's texts use, in the program's own formatter: no C library's
// printf decides a digit, and nothing is cut short.
#pragma once

#include "calculator/console_port.hpp"
#include "calculator/six_decimals.hpp"

#if defined(__GNUC__)
#define SCREENMEM_PRINTF_STYLE(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define SCREENMEM_PRINTF_STYLE(format_index, first_argument)
#endif

namespace screenmem {

// %c, %s and %lf (as printf gives it, six decimals, for 0 <= value < 2^44).
void print(const console_port& port, const char* format, ...) SCREENMEM_PRINTF_STYLE(2, 3);

// Text as it is, through the port's buffer as print puts it.
void put_text(const console_port& port, const char* bytes, std::size_t size);

// Prints format, whose one conversion is %lf, with a figure formatted
// before.
void print_figure(const console_port& port, const char* format, const printed_figure& figure);

} // namespace screenmem
