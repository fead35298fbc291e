// The console between the calculator and the process's standard input and
// output, one session a run. On a terminal or a console window it reads
// single keys and puts the modes back on every way out; from a pipe or a
// file it reads one entry per line.
//
// The session is the shared core: the buffers, the line rules of pipes and
// files, the echo, and the rules of a terminal's byte stream (escape
// sequences, the erase key, the line on screen and its redraw). The
// platform adapters behind platform.hpp move bytes and modes, and a
// console that decodes its own keys (Windows) hands them over as bytes.
#pragma once

#include "calculator/console_port.hpp"
#include "console/piped_lines.hpp"
#include "console/platform.hpp"
#include "console/terminal_stream.hpp"

#include <cstddef>

namespace screenmem {

// The rooms of the input and output, chosen by measurement: with 64 KiB
// of output a batch through a pipe makes a tenth of the writes that 4 KiB
// makes (what that buys is CONTRIBUTING.md's table of quick ways); 64 KiB
// of input bought too little to keep.
inline constexpr std::size_t input_room = 4096;
inline constexpr std::size_t output_room = 65536;

// The rules of the input's kind (console_core.cpp).
struct input_rules;

struct console_session {
    input_kind kind = input_kind::lines;
    const input_rules* rules = nullptr;
    // Bytes read ahead.
    char input[input_room];
    std::size_t input_size = 0;
    std::size_t input_next = 0;
    bool input_ended = false;
    // Keys made of the input and handed to the dialogue.
    std::uint8_t ready[sizeof input];
    // Pipes and files: where the lines stand.
    line_state lines;
    // Terminals: the escape sequences and erase key, and the line on
    // screen.
    terminal_keys keys;
    screen_line line;
    // Text waits here until the program waits for a key, or the room is
    // full.
    char output[output_room];
    std::size_t output_used = 0;
    // Why the input or the output failed; 0 while it has not.
    int read_error = 0;
    int write_error = 0;
};

// Saves the terminal's or console's modes and switches to single keys,
// when standard input is one. Call once, before the first output.
void console_open(console_session& session);

// The port over the session, for the dialogue.
console_port console_port_of(console_session& session);

// Ends the session of a dialogue that returned status: writes what is
// buffered (and a newline when the dialogue did not finish), restores the
// modes and returns the process's exit status. On POSIX a broken pipe
// ends the process here by SIGPIPE, once the modes are back.
int console_close(console_session& session, int status);

} // namespace screenmem
