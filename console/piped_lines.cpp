// The line rules of pipes and files, byte by byte.
#include "console/piped_lines.hpp"

namespace screenmem {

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
