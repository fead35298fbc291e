// The line rules of pipes and files, byte by byte.
#include "console/piped_lines.hpp"

#include "calculator/console_port.hpp"

namespace screenmem {

namespace {

constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t delete_key = 127;

} // namespace

std::optional<std::uint8_t> piped_key(line_state& lines, std::uint8_t byte)
{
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

std::optional<std::uint8_t> piped_end(line_state& lines)
{
    if (!lines.pending || lines.dropping)
        return std::nullopt;
    lines.pending = false;
    return key_enter;
}

void drop_rest_of_line(line_state& lines)
{
    lines.dropping = true;
}

} // namespace screenmem
