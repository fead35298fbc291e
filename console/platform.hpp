// What each platform's adapter gives the console core (posix_io.cpp with
// posix_terminal.cpp, windows_console.cpp). Calls go one way: the core
// calls these, and nothing here calls back into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace screenmem {

// DEL, which every kind of input takes as Backspace.
inline constexpr std::uint8_t delete_key = 127;

enum class input_kind {
    // A pipe or a file: bytes by lines.
    lines,
    // A terminal's byte stream, key by key in single-key modes.
    terminal,
    // Keys already decoded by a console (Windows): one byte a key.
    console_keys,
};

struct platform_start {
    input_kind kind;
    // The terminal's own erase key, or -1.
    int erase_key;
};

// Saves the modes and switches to single keys where the input is a
// terminal or a console.
platform_start platform_open();

struct platform_input {
    // Bytes read; 0 at the end of the input or when the read failed.
    std::size_t size;
    // Nothing read: the program was continued after a stop, and the line
    // on screen should be written again before the next read.
    bool line_to_write_again;
    // Why the read failed (errno, or the system's error code); 0 when it
    // did not.
    int error;
};
// Waits for what input there is and reads it.
platform_input platform_read(input_kind kind, char* bytes, std::size_t size);

// Writes all the bytes; 0, or why they could not all be written.
int platform_write(const char* bytes, std::size_t size);

// Gives the terminal or console back as it was found, reports a failed
// read, write or restore, and returns the exit status. line_started: the
// last line written to a terminal has text in it.
int platform_close(input_kind kind, int status, int read_error, int write_error, bool line_started);

} // namespace screenmem
