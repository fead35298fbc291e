// The calculator's only way to the user: keys in, text out. The console
// fills it in for the process's standard input and output, and keeps the
// text until keys are read; tests fill it in with scripted keys and a
// capture of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace screenmem {

// The keys the calculator acts on, whatever sent them.
inline constexpr std::uint8_t key_enter = 13;
inline constexpr std::uint8_t key_backspace = 8;

inline constexpr bool is_digit_key(std::uint8_t key)
{
    return key >= '0' && key <= '9';
}
inline constexpr bool is_answer_key(std::uint8_t key)
{
    return key == 'Y' || key == 'y' || key == 'N' || key == 'n';
}
// The keys the dialogue gives a meaning of their own, which no other key
// may stand in for, as the terminal's erase key stands in for Backspace.
inline constexpr bool is_dialogue_key(std::uint8_t key)
{
    return key == key_enter || is_digit_key(key) || is_answer_key(key);
}

// Backspace, space, Backspace: blanks the character left of the cursor.
inline constexpr char erase_text[] = {key_backspace, ' ', key_backspace};

// Keys handed over together: count of them from first, in the order they
// came.
struct key_span {
    const std::uint8_t* first;
    std::size_t count;
};

struct console_port {
    void* context;
    // Waits for keys; none once no further key can come. With echo, one
    // key, shown at the cursor. Without, all that the console holds
    // already up to the next Enter, at least one: none after an Enter. The
    // keys stay until the port is next used.
    key_span (*read_keys)(void* context, bool echo);
    // Called once the answer to the question is taken: a console that
    // reads lines drops the rest of the answer's line.
    void (*drop_rest_of_line)(void* context);
    // Text for the screen, in the order written; all of it is out before
    // keys are next read.
    void (*write)(void* context, const char* bytes, std::size_t size);
};

inline void write_text(const console_port& port, const char* bytes, std::size_t size)
{
    port.write(port.context, bytes, size);
}

} // namespace screenmem
