// The built program run as a person runs it: on a pseudo-terminal whose
// output a real terminal emulator (libvterm) draws, or with its standard
// input and output on pipes.
#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct VTerm;

struct piped_run {
    std::string output;
    int wait_status;
};

piped_run run_piped(const std::string& input);

// A terminal of 24 rows and 80 columns with the program started on it.
struct terminal_session {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;  // kept open here, so the modes can be read after exit
    VTerm* emulator = nullptr;
    std::string output;
    int wait_status = -1;
};

// typed_before_start is written to the terminal before the program runs,
// as keys a person typed too early.
terminal_session start_on_terminal(const std::string& typed_before_start = "");
void type(terminal_session& session, const std::string& keys);
// Reads the program's output until it contains text (or 10 s pass).
bool wait_for_output(terminal_session& session, const std::string& text);
// Reads until the program ends; false if it is still running after 10 s.
bool wait_for_exit(terminal_session& session);
void finish(terminal_session& session);

std::vector<std::string> screen_rows(const terminal_session& session);
std::pair<int, int> cursor(const terminal_session& session);
termios terminal_modes(const terminal_session& session);
bool same_modes(const termios& a, const termios& b);
