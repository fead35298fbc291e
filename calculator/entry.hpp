// Key-by-key entry of one unsigned number, held within a digit limit and a
// value limit: the digits on screen always spell what Enter would return.
#pragma once

#include "calculator/keyboard.hpp"

#include <cstdint>
#include <optional>

inline constexpr std::uint8_t key_enter = 13;
inline constexpr std::uint8_t key_backspace = 8;

// Callers keep max_value below 2^32 / 10. Empty when the keys run out
// before Enter.
std::optional<std::uint32_t> read_number(const keyboard& keys, std::uint32_t max_digits, std::uint32_t max_value);

// Backspace, space, Backspace: blanks the character left of the cursor.
inline constexpr const char erase_format[] = "%c %c";
