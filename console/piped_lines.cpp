// The line rules of pipes and files at the end of the input.
#include "console/piped_lines.hpp"

namespace screenmem {

std::optional<std::uint8_t> piped_end(line_state& lines)
{
    if ((lines.flags & line_state::pending) == 0 || (lines.flags & line_state::dropping) != 0)
        return std::nullopt;
    lines.flags = static_cast<std::uint8_t>(lines.flags & ~line_state::pending);
    return key_enter;
}

} // namespace screenmem
