// Keys from a pipe or a file: one entry per line. A line end of any kind
// (LF, CR, CR LF; LF CR is two) is one Enter, and once an answer has been
// taken the rest of its line goes, its line end with it. The end of the
// input ends a last line only when something came after the last line
// end. DEL is Backspace, as on a terminal.
#pragma once

#include "calculator/console_port.hpp"
#include "console/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace screenmem {

// Where the lines stand.
struct line_state {
    static constexpr std::uint8_t after_carriage_return = 1;
    static constexpr std::uint8_t dropping = 2;
    // Something came after the last line end.
    static constexpr std::uint8_t pending = 4;
    std::uint8_t flags = 0;
};

namespace piped_lines_detail {

inline constexpr std::uint8_t line_feed = 10;
inline constexpr std::uint8_t carriage_return = 13;

} // namespace piped_lines_detail

// The key that byte makes, or empty when it makes none. Inline: every byte
// of a pipe passes here.
inline std::optional<std::uint8_t> piped_key(line_state& lines, std::uint8_t byte)
{
    using namespace piped_lines_detail;
    const bool after_carriage_return = (lines.flags & line_state::after_carriage_return) != 0;
    const bool dropping = (lines.flags & line_state::dropping) != 0;
    // The LF of a CR LF makes nothing and changes nothing else.
    if (byte == line_feed && after_carriage_return) {
        lines.flags = static_cast<std::uint8_t>(lines.flags & ~line_state::after_carriage_return);
        return std::nullopt;
    }
    const bool line_end = byte == line_feed || byte == carriage_return;
    // Every line end, of a dropped line too, ends the pending line.
    lines.flags = static_cast<std::uint8_t>((byte == carriage_return ? line_state::after_carriage_return : 0) |
                                            (line_end ? 0 : line_state::pending) | (dropping && !line_end ? line_state::dropping : 0));
    if (dropping)
        return std::nullopt;
    if (line_end)
        return key_enter;
    return byte == delete_key ? key_backspace : byte;
}

// At the end of the input: Enter for a last line without a line end, or
// empty.
std::optional<std::uint8_t> piped_end(line_state& lines);
// The answer was taken: the rest of its line goes.
inline void drop_rest_of_line(line_state& lines)
{
    lines.flags |= line_state::dropping;
}

} // namespace screenmem
