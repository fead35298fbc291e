// Keys from a pipe or a file: one entry per line. A line end of any kind
// (LF, CR, CR LF; LF CR is two) is one Enter, and once an answer has been
// taken the rest of its line goes, its line end with it. The end of the
// input ends a last line only when something came after the last line
// end. DEL is Backspace, as on a terminal.
#pragma once

#include "calculator/console_port.hpp"

#include <cstdint>
#include <optional>

namespace screenmem {

struct line_state {
    bool after_carriage_return = false;
    bool dropping = false;
    bool pending = false;
};

// The key that byte makes, or empty when it makes none. Inline: every
// byte of a pipe passes here.
inline std::optional<std::uint8_t> piped_key(line_state& lines, std::uint8_t byte)
{
    constexpr std::uint8_t line_feed = 10;
    constexpr std::uint8_t carriage_return = 13;
    constexpr std::uint8_t delete_key = 127;
    bool after_carriage_return = lines.after_carriage_return;
    lines.after_carriage_return = byte == carriage_return;
    if (byte == line_feed && after_carriage_return)
        return std::nullopt;
    bool line_end = byte == line_feed || byte == carriage_return;
    // Every line end, of a dropped line too, ends the pending line.
    lines.pending = !line_end;
    if (lines.dropping) {
        lines.dropping = !line_end;
        return std::nullopt;
    }
    if (line_end)
        return key_enter;
    return byte == delete_key ? key_backspace : byte;
}
// At the end of the input: Enter for a last line without a line end, or
// empty.
std::optional<std::uint8_t> piped_end(line_state& lines);
// The answer was taken: the rest of its line goes.
void drop_rest_of_line(line_state& lines);

} // namespace screenmem
