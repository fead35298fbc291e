// The calculator's only way to the user: keys in, text out. The console
// fills it in for the process's standard input and output; tests fill it
// in with scripted keys and a capture of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace screenmem {

// The keys the calculator acts on, whatever sent them.
inline constexpr std::uint8_t key_enter = 13;
inline constexpr std::uint8_t key_backspace = 8;

// With key_backspace twice: Backspace, space, Backspace, which blanks the
// character left of the cursor.
inline constexpr const char erase_format[] = "%c %c";

struct console_port {
    void* context;
    // Waits for one key; empty once no further key can come. With echo,
    // the key is shown at the cursor.
    std::optional<std::uint8_t> (*read_key)(void* context, bool echo);
    // The answer to the question has been taken; a console that reads
    // lines may drop what is left of the current one.
    void (*answer_taken)(void* context);
    // Text goes into buffer, of which *used bytes of capacity are taken;
    // flush puts them on the screen and empties the buffer, also when the
    // output has failed. Keys are read only once all text is out.
    char* buffer;
    std::size_t capacity;
    std::size_t* used;
    void (*flush)(void* context);
};

} // namespace screenmem
