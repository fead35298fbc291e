// The adapter between the calculator and the process's standard input and
// output. On a terminal or a console window it reads single keys without a
// line buffer and puts the modes back on every way out; from a pipe or a
// file it reads one entry per line.
#pragma once

#include "calculator/keyboard.hpp"

// Saves the terminal's or console's modes and switches to single keys,
// when standard input is one; installs the handlers that put the modes
// back. Call once, before the first output.
void console_open();

// The keyboard over standard input and output.
keyboard console_keyboard();

// Ends the session of a dialogue that returned status: writes what is
// buffered (and a newline when the dialogue did not finish), restores the
// modes and returns the process's exit status. On POSIX a broken pipe
// ends the process here by SIGPIPE, once the modes are back.
int console_close(int status);
