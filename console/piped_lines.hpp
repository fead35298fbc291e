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

// Where the lines stand, as flags, so that a byte's rule is one look-up.
struct line_state {
    static constexpr std::uint8_t after_carriage_return = 1;
    static constexpr std::uint8_t dropping = 2;
    // Something came after the last line end.
    static constexpr std::uint8_t pending = 4;
    std::uint8_t flags = 0;
};

namespace piped_lines_detail {

struct piped_step {
    std::optional<std::uint8_t> key;
    std::uint8_t next_flags;
};

// The rules for one byte, in the state flags.
constexpr piped_step piped_rule(std::uint8_t flags, std::uint8_t byte)
{
    constexpr std::uint8_t line_feed = 10;
    constexpr std::uint8_t carriage_return = 13;
    constexpr std::uint8_t delete_key = 127;
    const bool after_carriage_return = (flags & line_state::after_carriage_return) != 0;
    const bool dropping = (flags & line_state::dropping) != 0;
    // The LF of a CR LF makes nothing and changes nothing else.
    if (byte == line_feed && after_carriage_return)
        return {std::nullopt, static_cast<std::uint8_t>(flags & ~line_state::after_carriage_return)};
    const bool line_end = byte == line_feed || byte == carriage_return;
    // Every line end, of a dropped line too, ends the pending line.
    auto next = static_cast<std::uint8_t>((byte == carriage_return ? line_state::after_carriage_return : 0) |
                                          (line_end ? 0 : line_state::pending) |
                                          (dropping && !line_end ? line_state::dropping : 0));
    if (dropping)
        return {std::nullopt, next};
    if (line_end)
        return {key_enter, next};
    return {byte == delete_key ? key_backspace : byte, next};
}

// piped_rule for every state and byte, worked out when the program is
// compiled, each as one word: the key in the low byte, whether there is
// one, and the next state's flags.
struct piped_table {
    static constexpr std::uint32_t has_key = 1u << 8;
    static constexpr unsigned next_flags_shift = 16;
    std::uint32_t of[8 * 256];
    constexpr piped_table() : of{}
    {
        for (unsigned flags = 0; flags < 8; ++flags)
            for (unsigned byte = 0; byte < 256; ++byte) {
                piped_step step = piped_rule(static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(byte));
                of[flags << 8 | byte] = (step.key ? *step.key | has_key : 0) | std::uint32_t{step.next_flags} << next_flags_shift;
            }
    }
};
inline constexpr piped_table piped_steps;

} // namespace piped_lines_detail

// The key that byte makes, or empty when it makes none. Inline and one
// look-up: every byte of a pipe passes here.
inline std::optional<std::uint8_t> piped_key(line_state& lines, std::uint8_t byte)
{
    using piped_lines_detail::piped_table;
    // Mostly neither after a CR nor dropping, and then the byte alone picks
    // its step: the next byte's key need not wait for the state this one
    // leaves, only a branch that is rarely taken does.
    unsigned state = lines.flags & (line_state::after_carriage_return | line_state::dropping);
    std::uint32_t step = state == 0 ? piped_lines_detail::piped_steps.of[byte] : piped_lines_detail::piped_steps.of[(lines.flags & 7u) << 8 | byte];
    lines.flags = static_cast<std::uint8_t>(step >> piped_table::next_flags_shift);
    if ((step & piped_table::has_key) == 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(step);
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
