// Key-by-key entry of one unsigned number, held within a digit limit and a
// value limit: the digits on screen always spell what Enter would return.
//
// Inline, all of it: the dialogue's four entries each get their own copy
// with their limits known, and the entered value comes back in a register,
// not in memory that the caller must wait to read.
#pragma once

#include "calculator/console_port.hpp"

#include <cstdint>
#include <optional>

namespace screenmem {

namespace entry_detail {

struct entered_number {
    std::uint32_t value = 0;
    std::uint32_t count = 0;
};

// A digit goes in while it keeps the entry within both limits; once full,
// digits are ignored until a Backspace opens the entry. True when it went
// in.
inline bool take_digit(entered_number& number, std::uint8_t key, std::uint32_t max_digits, std::uint32_t max_value)
{
    std::uint32_t digit = key - '0';
    // Tested in this order, so the product never leaves 32 bits.
    if (number.count < max_digits && number.value < max_value && number.value * 10 + digit <= max_value) {
        number.value = number.value * 10 + digit;
        ++number.count;
        return true;
    }
    return false;
}

// True when there was a digit to erase.
inline bool erase_digit(entered_number& number)
{
    if (number.count == 0)
        return false;
    --number.count;
    number.value /= 10;
    return true;
}

// The digits that went in are their own echo: a run of them is written
// straight from the keys.
inline void echo_keys(const console_port& port, const std::uint8_t* first, std::size_t count)
{
    if (count > 0)
        write_text(port, reinterpret_cast<const char*>(first), count);
}

} // namespace entry_detail

// Callers keep max_value below 2^32 / 10. Empty when the keys run out
// before Enter.
//
// The keys come a line at a time where the console has them, and an Enter
// can only be the last of them: a line of digits that all go in is echoed
// in one write.
[[gnu::always_inline]] inline std::optional<std::uint32_t> read_number(const console_port& port, std::uint32_t max_digits,
                                                                       std::uint32_t max_value)
{
    using namespace entry_detail;
    entered_number number;
    for (;;) {
        key_span keys = port.read_keys(port.context, false);
        if (keys.count == 0)
            return std::nullopt;
        bool entered = keys.first[keys.count - 1] == key_enter;
        std::size_t end = keys.count - (entered ? 1 : 0), run = 0;
        for (std::size_t i = 0; i < end; ++i) {
            std::uint8_t key = keys.first[i];
            if (is_digit_key(key) && take_digit(number, key, max_digits, max_value)) [[likely]]
                continue;
            echo_keys(port, keys.first + run, i - run);
            run = i + 1;
            if (key == key_backspace && erase_digit(number))
                write_text(port, erase_text, sizeof erase_text);
        }
        echo_keys(port, keys.first + run, end - run);
        if (entered)
            return number.value;
    }
}

} // namespace screenmem
