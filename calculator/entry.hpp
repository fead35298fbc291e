// Key-by-key entry of one unsigned number, held within a digit limit and a
// value limit: the digits on screen always spell what Enter would return.
#pragma once

#include "calculator/console_port.hpp"

#include <cstdint>
#include <optional>

namespace screenmem {

// Callers keep max_value below 2^32 / 10. Empty when the keys run out
// before Enter.
std::optional<std::uint32_t> read_number(const console_port& port, std::uint32_t max_digits, std::uint32_t max_value);

} // namespace screenmem
