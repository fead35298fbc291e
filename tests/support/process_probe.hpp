// What /proc says of a process: whether it is stopped, which signals it
// ignores.
#pragma once

#include <sys/types.h>

// The state letter: T when the process is stopped.
char process_state(pid_t pid);
// Whether the process ignores signal_number.
bool ignores(pid_t pid, int signal_number);
