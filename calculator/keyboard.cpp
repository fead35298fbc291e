#include "calculator/keyboard.hpp"

#include "calculator/six_decimals.hpp"

#include <cstdarg>
#include <cstring>

namespace {

// Straight into the adapter's buffer when it has room; through write
// otherwise, which makes room.
void put(const keyboard& keys, const char* bytes, std::size_t size)
{
    if (keys.buffer != nullptr && size <= keys.buffer_capacity - *keys.buffer_used) {
        std::memcpy(keys.buffer + *keys.buffer_used, bytes, size);
        *keys.buffer_used += size;
        return;
    }
    keys.write(keys.context, bytes, size);
}

// Writes format's literal text and, at each conversion, what convert
// writes for it ('c', 's' or 'f' for %lf). Each piece goes straight to the
// output; nothing is cut short.
template <typename Convert> void print_with(const keyboard& keys, const char* format, Convert convert)
{
    const char* literal = format;
    const char* at = format;
    for (; *at != '\0'; ++at) {
        if (*at != '%')
            continue;
        if (at > literal)
            put(keys, literal, static_cast<std::size_t>(at - literal));
        bool long_float = at[1] == 'l';
        convert(long_float ? 'f' : at[1]);
        at += long_float ? 2 : 1;
        literal = at + 1;
    }
    if (at > literal)
        put(keys, literal, static_cast<std::size_t>(at - literal));
}

} // namespace

void print(const keyboard& keys, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The analyzer does not follow va_start into the lambda and reports the
    // list as uninitialized at each va_arg.
    print_with(keys, format, [&keys, &arguments](char conversion) {
        if (conversion == 'c') {
            auto character = static_cast<char>(va_arg(arguments, int)); // NOLINT(clang-analyzer-valist.Uninitialized)
            put(keys, &character, 1);
        } else if (conversion == 's') {
            const char* text = va_arg(arguments, const char*); // NOLINT(clang-analyzer-valist.Uninitialized)
            put(keys, text, std::strlen(text));
        } else if (conversion == 'f') {
            printed_figure figure = format_figure(va_arg(arguments, double)); // NOLINT(clang-analyzer-valist.Uninitialized)
            put(keys, figure.text, figure.size);
        }
    });
    va_end(arguments);
}

printed_figure format_figure(double value)
{
    static_assert(sizeof printed_figure::text >= six_decimals_size);
    printed_figure figure{};
    figure.size = static_cast<std::uint8_t>(format_six_decimals(value, figure.text));
    return figure;
}

void print_figure(const keyboard& keys, const char* format, const printed_figure& figure)
{
    print_with(keys, format, [&keys, &figure](char /*conversion*/) { put(keys, figure.text, figure.size); });
}
