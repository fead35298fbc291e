// The keys of a terminal's bytes, and the line its output draws.
#include "console/terminal_stream.hpp"

#include "calculator/console_port.hpp"
#include "console/platform.hpp"

namespace screenmem {

std::optional<std::uint8_t> terminal_key(terminal_keys& keys, std::uint8_t byte)
{
    // The comparison is between ints and a key is 0 to 255, so an erase_key of -1 matches no byte.
    std::optional<std::uint8_t> key = filter_escape_sequences(keys.escapes, byte);
    if (key && (*key == delete_key || *key == keys.erase_key))
        return key_backspace;
    return key;
}

void track_line(screen_line& line, const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        // A newline or an 8 moves only the cursor, so what text holds from there on is stale. At
        // column 0 an 8 does nothing, or the unsigned cursor would wrap.
        if (bytes[i] == '\n')
            line.cursor = 0;
        else if (bytes[i] == key_backspace)
            line.cursor -= line.cursor > 0 ? 1 : 0;
        else if (line.cursor < sizeof line.text)
            line.text[line.cursor++] = bytes[i];
    }
}

} // namespace screenmem
