// The calculator's only way to the user: keys in, text out. The console
// adapter fills this in for a real terminal; tests fill it in with scripted
// keys and a capture of the bytes written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct keyboard {
    void* context;
    // Waits for one key. Empty once no further key can come.
    std::optional<std::uint8_t> (*read_key)(void* context, bool echo);
    void (*write)(void* context, const char* bytes, std::size_t size);
    // The answer to the question has been taken; an adapter that reads
    // lines may drop what is left of the current one.
    void (*answer_taken)(void* context);
    // The adapter's output buffer, where print puts text directly while it
    // has room (buffer_used bytes of buffer_capacity are taken); write
    // takes the rest. Null where there is none.
    char* buffer = nullptr;
    std::size_t buffer_capacity = 0;
    std::size_t* buffer_used = nullptr;
};

#if defined(__GNUC__)
#define SCREENMEM_PRINTF_STYLE(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define SCREENMEM_PRINTF_STYLE(format_index, first_argument)
#endif

// printf-style output through the keyboard's write, for the conversions
// the program's texts use: %c, %s and %lf (as printf gives it, six
// decimals, for 0 <= value < 2^44).
void print(const keyboard& keys, const char* format, ...) SCREENMEM_PRINTF_STYLE(2, 3);

// A figure formatted once, as "%lf" prints it, so that the report can
// align it by its printed digits and then print the same text.
struct printed_figure {
    char text[24];
    std::uint8_t size;
};
printed_figure format_figure(double value);
// Prints format, whose one conversion is %lf, with the figure's text.
void print_figure(const keyboard& keys, const char* format, const printed_figure& figure);
