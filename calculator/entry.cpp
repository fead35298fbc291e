// The bounded decimal entry of one number, key by key.
#include "calculator/entry.hpp"

#include "calculator/print.hpp"

namespace screenmem {

namespace {

bool is_digit(std::uint8_t key)
{
    return key >= '0' && key <= '9';
}

struct entered_number {
    std::uint32_t value = 0;
    std::uint32_t count = 0;
};

template <typename Run>
void take_digit(const console_port& port, Run& run, entered_number& number, std::uint8_t key, std::uint32_t max_value)
{
    std::uint32_t digit = key - '0';
    // Tested in this order, so the product never leaves 32 bits.
    if (number.value < max_value && number.value * 10 + digit <= max_value) {
        number.value = number.value * 10 + digit;
        ++number.count;
        print(port, run, "%c", key);
    }
}

template <typename Run> void erase_digit(const console_port& port, Run& run, entered_number& number)
{
    if (number.count > 0) {
        print(port, run, erase_format, key_backspace, key_backspace);
        --number.count;
        number.value /= 10;
    }
}

// The keys typed, when every one of them is a digit that take_digit would
// take: the entry then grows by all of them, and shows them all. That is
// so when they are digits that keep the count within max_digits and spell,
// behind the digits entered, a value within max_value: each digit's own
// test then passes, since the value before it is at most a tenth of the
// value after it, which is at most the whole. Nine keys at most, so that
// the value stays within 64 bits whatever the keys.
std::optional<entered_number> all_taken(const entered_number& number, const std::uint8_t* keys, std::size_t typed, std::uint32_t max_digits,
                                        std::uint32_t max_value)
{
    if (typed > 9 || typed > max_digits - number.count || max_value == 0)
        return std::nullopt;
    std::uint64_t value = number.value;
    bool digits = true;
    for (std::size_t i = 0; i < typed; ++i) {
        std::uint32_t digit = keys[i] - std::uint32_t{'0'};
        digits &= digit <= 9;
        value = value * 10 + digit;
    }
    if (!digits || value > max_value)
        return std::nullopt;
    return entered_number{static_cast<std::uint32_t>(value), number.count + static_cast<std::uint32_t>(typed)};
}

} // namespace

// The keys come a line at a time where the console has them: their echo
// is one run of outputs. An Enter can only be the last of them.
std::optional<std::uint32_t> read_number(const console_port& port, std::uint32_t max_digits, std::uint32_t max_value)
{
    entered_number number;
    for (;;) {
        key_span keys = port.read_keys(port.context, false);
        if (keys.count == 0)
            return std::nullopt;
        bool entered = keys.first[keys.count - 1] == key_enter;
        std::size_t typed = keys.count - (entered ? 1 : 0);
        auto echo_each = [&](auto& run) __attribute__((always_inline))
        {
            for (std::size_t i = 0; i < typed; ++i)
                print(port, run, "%c", keys.first[i]);
        };
        auto key_by_key = [&](auto& run) __attribute__((always_inline))
        {
            for (std::size_t i = 0; i < typed; ++i) {
                std::uint8_t key = keys.first[i];
                // Once full, digits are ignored until a Backspace opens the
                // entry.
                if (is_digit(key)) [[likely]] {
                    if (number.count < max_digits)
                        take_digit(port, run, number, key, max_value);
                } else if (key == key_backspace) {
                    erase_digit(port, run, number);
                }
            }
        };
        // The common case, digits that are all taken, without the tests of
        // each key. An erase is the longest echo of a key.
        if (std::optional<entered_number> grown = all_taken(number, keys.first, typed, max_digits, max_value)) [[likely]] {
            in_a_run(port, typed, echo_each);
            number = *grown;
        } else {
            in_a_run(port, typed * (sizeof "\b \b" - 1), key_by_key);
        }
        if (entered)
            return number.value;
    }
}

} // namespace screenmem
