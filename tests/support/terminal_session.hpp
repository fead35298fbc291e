// The built program on a pseudo-terminal, as a person runs it: keys
// typed as a terminal sends them, the output drawn by a real terminal
// emulator (libvterm), the terminal's modes before and after; started
// directly or as a job of a stand-in job-control shell (job_shell.hpp).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

struct VTerm;

// A terminal of 24 rows and 80 columns with the program started on it.
struct terminal_session {
    pid_t pid = -1;     // the child to wait for: the program, or its shell
    pid_t program = -1; // the program, to send signals to
    int master = -1;
    int slave = -1;         // kept open here, so the modes can be read after exit
    int shell_control = -1; // commands to the stand-in shell, and its answers
    int shell_answer = -1;
    VTerm* emulator = nullptr;
    termios modes_before{}; // read before the program started
    std::string output;
    int wait_status = -1;
};

struct launch_options {
    // Written to the terminal before the program runs, as keys a person
    // typed too early.
    std::string typed_before_start;
    // Where standard input, output and error come from and go instead of
    // the terminal.
    int input_fd = -1;
    int output_fd = -1;
    int error_fd = -1;
    // Started as nohup starts a program.
    bool hangup_ignored = false;
    // Started with these signals ignored too (0: none).
    int ignored_signal = 0;
    int also_ignored_signal = 0;
    // Started with this signal blocked in the inherited mask (0: none).
    int blocked_signal = 0;
    // Run under strace, which writes the program's sigaction calls here.
    const char* signal_actions_file = nullptr;
    // Started by a stand-in for a job-control shell, as a job of its own in
    // the foreground: only then does SIGTSTP stop it.
    bool as_job = false;
    // As a job, started in the background (with &).
    bool in_background = false;
    // Changes the terminal's modes before the program starts.
    void (*set_modes_before)(termios& modes) = nullptr;
    // The terminal left non-blocking by whoever started the program.
    bool nonblocking = false;
    // A shared library preloaded into the program (LD_PRELOAD), and one
    // variable, NAME=VALUE, for it.
    const char* preload = nullptr;
    const char* preload_setting = nullptr;
};

terminal_session start_on_terminal(const launch_options& options = {});
void type(terminal_session& session, const std::string& keys);
// Reads the program's output until done() holds; false if it still does
// not after 10 s.
bool wait_until(terminal_session& session, const std::function<bool()>& done);
// Reads the program's output until it contains text (or 10 s pass).
bool wait_for_output(terminal_session& session, const std::string& text);
// Reads until the program has written at least size bytes (or 10 s pass).
bool wait_for_output_size(terminal_session& session, std::size_t size);
// Reads what the program writes within ms milliseconds.
void read_for(terminal_session& session, int ms);
// Reads until the program ends; false if it is still running after 10 s.
bool wait_for_exit(terminal_session& session);
// Reads until the terminal's modes are as wanted; false if not after 10 s.
bool wait_for_modes(terminal_session& session, bool (*wanted)(const termios&));
void finish(terminal_session& session);
std::vector<std::string> screen_rows(const terminal_session& session);
std::pair<int, int> cursor(const terminal_session& session);
termios terminal_modes(const terminal_session& session);
bool same_modes(const termios& a, const termios& b);
