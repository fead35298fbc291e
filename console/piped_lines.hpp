// Keys from a pipe or a file: one entry per line. A line end of any kind
// (LF, CR, CR LF; LF CR is two) is one Enter, and once an answer has been
// taken the rest of its line goes, its line end with it. The end of the
// input ends a last line only when something came after the last line
// end. DEL is Backspace, as on a terminal.
#pragma once

#include <cstdint>
#include <optional>

namespace screenmem {

struct line_state {
    bool after_carriage_return = false;
    bool dropping = false;
    bool pending = false;
};

// The key that byte makes, or empty when it makes none.
std::optional<std::uint8_t> piped_key(line_state& lines, std::uint8_t byte);
// At the end of the input: Enter for a last line without a line end, or
// empty.
std::optional<std::uint8_t> piped_end(line_state& lines);
// The answer was taken: the rest of its line goes.
void drop_rest_of_line(line_state& lines);

} // namespace screenmem
