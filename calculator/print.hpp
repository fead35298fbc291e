// printf-style output through the console port, for the conversions the
// program's texts use, in the program's own formatter: no C library's
// printf decides a digit, and nothing is cut short.
#pragma once

#include "calculator/console_port.hpp"
#include "calculator/six_decimals.hpp"

#include <cstring>

#if defined(__GNUC__)
#define SCREENMEM_PRINTF_STYLE(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define SCREENMEM_PRINTF_STYLE(format_index, first_argument)
#endif

namespace screenmem {

// %c, %s and %lf (as printf gives it, six decimals, for 0 <= value < 2^44).
void print(const console_port& port, const char* format, ...) SCREENMEM_PRINTF_STYLE(2, 3);

// Text as it is, through the port's buffer as print puts it: copied while
// it fits, the buffer flushed when full.
void put_text_in_parts(const console_port& port, const char* bytes, std::size_t size);
inline void put_text(const console_port& port, const char* bytes, std::size_t size)
{
    if (size > port.capacity - *port.used) {
        put_text_in_parts(port, bytes, size);
        return;
    }
    // An echoed digit or a space of the indent is one character: no call
    // for those.
    if (size == 1)
        port.buffer[*port.used] = *bytes;
    else
        std::memcpy(port.buffer + *port.used, bytes, size);
    *port.used += size;
}

// Prints format, whose one conversion is %lf, with a figure formatted
// before.
void print_figure(const console_port& port, const char* format, const printed_figure& figure);

} // namespace screenmem
