// Key-by-key entry of one unsigned number, held within a digit limit and a
// value limit: the digits on screen always spell what Enter would return.
//
// Inline, all of it: the dialogue's four entries each get their own copy
// with their limits known, and the entered value comes back in a register,
// not in memory that the caller must wait to read.
#pragma once

#include "calculator/console_port.hpp"
#include "calculator/print.hpp"

#include <cstdint>
#include <optional>

namespace screenmem {

namespace entry_detail {

struct entered_number {
    std::uint32_t value = 0;
    std::uint32_t count = 0;
};

inline void take_digit(text_output& output, text_run& run, entered_number& number, std::uint8_t key, std::uint32_t max_value)
{
    std::uint32_t digit = key - '0';
    // Tested in this order, so the product never leaves 32 bits.
    if (number.value < max_value && number.value * 10 + digit <= max_value) {
        number.value = number.value * 10 + digit;
        ++number.count;
        print(output, run, "%c", key);
    }
}

inline void erase_digit(text_output& output, text_run& run, entered_number& number)
{
    if (number.count > 0) {
        print(output, run, erase_format, key_backspace, key_backspace);
        --number.count;
        number.value /= 10;
    }
}

} // namespace entry_detail

// Callers keep max_value below 2^32 / 10. Empty when the keys run out
// before Enter.
//
// The keys come a line at a time where the console has them: their echo
// is one run of outputs. An Enter can only be the last of them.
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
        text_output& output = *port.output;
        text_run run = start_run(output);
        for (std::size_t i = 0; i < keys.count - (entered ? 1 : 0); ++i) {
            std::uint8_t key = keys.first[i];
            // Once full, digits are ignored until a Backspace opens the entry.
            if (is_digit_key(key)) [[likely]] {
                if (number.count < max_digits)
                    take_digit(output, run, number, key, max_value);
            } else if (key == key_backspace) {
                erase_digit(output, run, number);
            }
        }
        end_run(output, run);
        if (entered)
            return number.value;
    }
}

} // namespace screenmem
