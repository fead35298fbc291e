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
    std::string errors; // what the program wrote on standard error
};

struct piped_options {
    // The first this many bytes of the input go in, then a pause, then the
    // rest.
    std::size_t first_part = 0;
    int pause_ms = 0;
    // Standard input left non-blocking by whoever started the program.
    bool nonblocking_input = false;
    // Started with SIGPIPE ignored, and its output's reader already gone.
    bool sigpipe_ignored = false;
    bool output_closed = false;
    // Standard output left non-blocking, and its reader pausing this long
    // once the first output has come.
    bool nonblocking_output = false;
    int output_pause_ms = 0;
    // Opens what standard input is instead of the pipe: -1 leaves it
    // closed. The input is then not written.
    int (*open_input)() = nullptr;
};

piped_run run_piped(const std::string& input, const piped_options& options = {});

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
    // Where standard output and error go instead of the terminal.
    int output_fd = -1;
    int error_fd = -1;
    // Started as nohup starts a program.
    bool hangup_ignored = false;
    // Started with this signal ignored too (0: none).
    int ignored_signal = 0;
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
};

terminal_session start_on_terminal(const launch_options& options = {});
void type(terminal_session& session, const std::string& keys);
// The stand-in shell gives the terminal to the program's job (fg) or takes
// it back (as for bg, or when a job stops); false if it did not answer.
bool give_terminal_to_job(terminal_session& session);
bool take_terminal_back(terminal_session& session);
// Reads the program's output until it contains text (or 10 s pass).
bool wait_for_output(terminal_session& session, const std::string& text);
// Reads until the program has written at least size bytes (or 10 s pass).
bool wait_for_output_size(terminal_session& session, std::size_t size);
// Reads what the program writes within ms milliseconds.
void read_for(terminal_session& session, int ms);
// Reads until the program ends; false if it is still running after 10 s.
bool wait_for_exit(terminal_session& session);
// Reads until the program is stopped; false if it is not after 10 s.
bool wait_for_stop(terminal_session& session);
// Reads until the terminal's modes are as wanted; false if not after 10 s.
bool wait_for_modes(terminal_session& session, bool (*wanted)(const termios&));
void finish(terminal_session& session);
// Whether the program ignores signal_number, as /proc says.
bool ignores(pid_t pid, int signal_number);

std::vector<std::string> screen_rows(const terminal_session& session);
std::pair<int, int> cursor(const terminal_session& session);
termios terminal_modes(const terminal_session& session);
bool same_modes(const termios& a, const termios& b);
