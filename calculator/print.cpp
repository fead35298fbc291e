// The program's own printf for its texts, into the port's buffer.
#include "calculator/print.hpp"

#include <cstdarg>
#include <cstring>

namespace screenmem {

void put_text_in_parts(const console_port& port, const char* bytes, std::size_t size)
{
    while (size > port.capacity - *port.used) {
        std::size_t part = port.capacity - *port.used;
        std::memcpy(port.buffer + *port.used, bytes, part);
        *port.used += part;
        bytes += part;
        size -= part;
        port.flush(port.context);
    }
    std::memcpy(port.buffer + *port.used, bytes, size);
    *port.used += size;
}

namespace {

// Writes format's literal text and, at each conversion, what convert
// writes for it ('c', 's' or 'f' for %lf). Each piece goes straight to the
// output.
template <typename Convert> void print_with(const console_port& port, const char* format, Convert convert)
{
    const char* literal = format;
    const char* at = format;
    for (; *at != '\0'; ++at) {
        if (*at != '%')
            continue;
        if (at > literal)
            put_text(port, literal, static_cast<std::size_t>(at - literal));
        bool long_float = at[1] == 'l';
        convert(long_float ? 'f' : at[1]);
        at += long_float ? 2 : 1;
        literal = at + 1;
    }
    if (at > literal)
        put_text(port, literal, static_cast<std::size_t>(at - literal));
}

} // namespace

void print(const console_port& port, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The analyzer does not follow va_start into the lambda and reports the
    // list as uninitialized at each va_arg.
    print_with(port, format, [&port, &arguments](char conversion) {
        if (conversion == 'c') {
            auto character = static_cast<char>(va_arg(arguments, int)); // NOLINT(clang-analyzer-valist.Uninitialized)
            put_text(port, &character, 1);
        } else if (conversion == 's') {
            const char* text = va_arg(arguments, const char*); // NOLINT(clang-analyzer-valist.Uninitialized)
            put_text(port, text, std::strlen(text));
        } else if (conversion == 'f') {
            printed_figure figure = format_figure(va_arg(arguments, double)); // NOLINT(clang-analyzer-valist.Uninitialized)
            put_text(port, figure.text, figure.size);
        }
    });
    va_end(arguments);
}

void print_figure(const console_port& port, const char* format, const printed_figure& figure)
{
    print_with(port, format, [&port, &figure](char /*conversion*/) { put_text(port, figure.text, figure.size); });
}

} // namespace screenmem
