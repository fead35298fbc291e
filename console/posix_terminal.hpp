// The terminal on POSIX: its modes and the signal policy that puts them
// back on every way out (posix_terminal.cpp), for the byte I/O of
// posix_io.cpp.
#pragma once

namespace screenmem {

// Standard input is a terminal: saves its modes, installs the handlers
// and switches to single keys, and gives the terminal's own erase key (or
// -1). False when standard input is no terminal.
bool terminal_open(int& erase_key);

enum class terminal_wait { key, line_to_write_again };
// Waits until a key can be read, or until a continue after a stop wants
// the line on screen written again. SIGCONT is held all along and let in
// only here, so that a continue just before the wait is not missed.
terminal_wait wait_for_key();

// Puts the modes back as found, where the program's own are in force; 0,
// or why they could not be put back.
int terminal_close();

// Says on standard error that the program cannot do what: the reason is
// error's text. Safe in a signal handler; in posix_io.cpp, beside the
// other reasons.
void report_failure(const char* what, int error);

// What signal_number does now: SIG_DFL, SIG_IGN, a handler, or SIG_ERR
// for a number that takes none.
using signal_handler = void (*)(int);
signal_handler signal_disposition(int signal_number);

// Ends the process by signal_number's default action, as if it had never
// been caught.
void end_by_signal(int signal_number);

} // namespace screenmem
