// A stand-in for a job-control shell: it starts the program as a job of
// its own and moves the terminal between that job and itself on command,
// as fg and bg do.
#pragma once

#include "tests/support/terminal_session.hpp"

// The shell's part, in the session's child: puts the program in a
// process group of its own, waits for it and ends the same way.
[[noreturn]] void run_as_job(const terminal_session& session, const launch_options& options, int report_fd, int control_fd, int answer_fd);

// The stand-in shell gives the terminal to the program's job (fg) or takes
// it back (as for bg, or when a job stops); false if it did not answer.
bool give_terminal_to_job(terminal_session& session);
bool take_terminal_back(terminal_session& session);
// Reads until the program is stopped; false if it is not after 10 s.
bool wait_for_stop(terminal_session& session);
