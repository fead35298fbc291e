// The last step of every start on a terminal: the program exec'd in this
// process, its standard input, output and error on the session's terminal
// or where the options say, with the signals the options ignore.
#pragma once

#include "tests/support/terminal_session.hpp"

[[noreturn]] void exec_program(const terminal_session& session, const launch_options& options);

// In the child about to exec the program: preload (LD_PRELOAD) into it,
// with setting, NAME=VALUE, for the preload; nothing when preload is null.
void preload_into_program(const char* preload, const char* setting);
