#include "calculator/keyboard.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void print(const keyboard& keys, const char* format, ...)
{
    // The longest text is a report figure: 12 integer digits, the point,
    // six decimals and the words around it.
    char text[96];
    va_list arguments;
    va_start(arguments, format);
    // The analyzer loses track of va_start here and reports the list as
    // uninitialized.
    int size = vsnprintf(text, sizeof text, format, arguments); // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(arguments);
    if (size > 0)
        keys.write(keys.context, text, std::min(static_cast<std::size_t>(size), sizeof text - 1));
}
