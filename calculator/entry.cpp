#include "calculator/entry.hpp"

namespace {

bool is_digit(std::uint8_t key)
{
    return key >= '0' && key <= '9';
}

struct entry {
    std::uint32_t value = 0;
    std::uint32_t count = 0;
};

void take_digit(const keyboard& keys, entry& number, std::uint8_t key, std::uint32_t max_value)
{
    std::uint32_t digit = key - '0';
    // Tested in this order, so the product never leaves 32 bits.
    if (number.value < max_value && number.value * 10 + digit <= max_value) {
        number.value = number.value * 10 + digit;
        ++number.count;
        print(keys, "%c", key);
    }
}

void erase_digit(const keyboard& keys, entry& number)
{
    if (number.count > 0) {
        print(keys, erase_format, 8, 8);
        --number.count;
        number.value /= 10;
    }
}

} // namespace

std::optional<std::uint32_t> read_number(const keyboard& keys, std::uint32_t max_digits, std::uint32_t max_value)
{
    entry number;
    for (;;) {
        std::optional<std::uint8_t> key = keys.read_key(keys.context, false);
        if (!key)
            return std::nullopt;
        if (*key == key_enter)
            return number.value;
        if (*key == key_backspace)
            erase_digit(keys, number);
        // Once full, digits are ignored until a Backspace opens the entry.
        else if (is_digit(*key) && number.count < max_digits)
            take_digit(keys, number, *key, max_value);
    }
}
