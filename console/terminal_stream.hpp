// The rules of a terminal's byte stream, which every terminal shares
// whatever the platform: the keys its bytes make, and the line on screen
// that its output draws, so that the line can be written again.
#pragma once

#include "console/escape_sequences.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace screenmem {

struct terminal_keys {
    escape_state escapes;
    // The terminal's own erase key, or -1.
    int erase_key = -1;
};

// The key that byte makes, or empty while it belongs to an escape
// sequence: each sequence is the one key Escape; DEL and the terminal's
// own erase key are Backspace.
std::optional<std::uint8_t> terminal_key(terminal_keys& keys, std::uint8_t byte);

// The line on screen since the last newline, up to the cursor, as a
// terminal shows it: 8 moves back one column, so an erase (8, 32, 8)
// leaves the erased character out.
struct screen_line {
    char text[256];
    std::size_t cursor = 0;
};
void track_line(screen_line& line, const char* bytes, std::size_t size);

} // namespace screenmem
