#include "console/console.hpp"

#include "console/escape_sequences.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int input_fd = 0;
constexpr int output_fd = 1;
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t delete_key = 127;

// The terminal: its modes as found, the single-key modes and whether those
// should be in force. The signal handlers read these, so they are set
// before any handler is installed.
bool on_terminal = false;
termios saved_modes;
termios key_modes;
volatile std::sig_atomic_t key_modes_wanted = 0;

// The terminal's own erase key, if it has one, also means Backspace.
int erase_key = -1;

// Job control: a stop the program handled, and a continue in the
// foreground that the wait for a key answers by writing the current line
// again (the shell has written on the terminal meanwhile).
volatile std::sig_atomic_t stop_handled = 0;
volatile std::sig_atomic_t redraw_wanted = 0;

// On a terminal: where the keys stand in an escape sequence, and the line
// on screen since the last newline, up to the cursor.
escape_state escapes;
char line[256];
std::size_t line_cursor = 0;

// Input: bytes read ahead, and the line-end state of a pipe.
char input[4096];
std::size_t input_size = 0;
std::size_t input_next = 0;
bool input_ended = false;
bool last_was_carriage_return = false;
bool dropping_line = false;
bool line_pending = false;

// Output waits here until the program is about to wait for a key.
char output[4096];
std::size_t output_size = 0;
int write_error = 0;
bool sigpipe_ignored = false;

termios single_key_modes(termios modes)
{
    // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and the rest become keys; Enter stays
    // 13 and every byte arrives whole. Output processing stays, so a
    // newline still returns to the first column.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT);
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Safe in a signal handler. SIGTTOU is held off so that a program in the
// background can still put the modes back instead of being stopped.
void set_modes(const termios& modes)
{
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    while (tcsetattr(input_fd, TCSANOW, &modes) != 0 && errno == EINTR) {}
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void restore_modes()
{
    if (on_terminal)
        set_modes(saved_modes);
}

bool in_foreground()
{
    return tcgetpgrp(input_fd) == getpgrp();
}

bool are_key_modes(const termios& modes)
{
    return modes.c_iflag == key_modes.c_iflag && modes.c_oflag == key_modes.c_oflag && modes.c_cflag == key_modes.c_cflag &&
           modes.c_lflag == key_modes.c_lflag && modes.c_cc[VMIN] == key_modes.c_cc[VMIN] && modes.c_cc[VTIME] == key_modes.c_cc[VTIME];
}

// With every other signal held off while it runs; reset_on_entry makes
// the default action come back at once, so that a fault inside the
// handler ends the process instead of calling it again.
void set_handler(int signal_number, void (*handler)(int), bool reset_on_entry = false)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    if (reset_on_entry)
        action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigaction(signal_number, &action, nullptr);
}

// Takes signal_number's default action, as if it had never been caught:
// the process ends, or for a stop signal stops until it is continued.
void take_default_action(int signal_number)
{
    set_handler(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void on_ending_signal(int signal_number)
{
    restore_modes();
    take_default_action(signal_number);
}

// SIGTSTP, and SIGTTIN or SIGTTOU sent from outside. From the background
// the modes are the shell's: they stay as they are.
void on_stop(int signal_number)
{
    int saved_errno = errno;
    if (in_foreground())
        restore_modes();
    stop_handled = 1;
    take_default_action(signal_number);
    // Continued: on_continue has put the single-key modes back.
    set_handler(signal_number, on_stop);
    errno = saved_errno;
}

// After a stop, handled or not (a SIGSTOP, after which a shell put its own
// modes on the terminal): the single-key modes again, and the current line
// written again by the wait for a key. From the background nothing
// changes: setting the modes would stop the program again.
void on_continue(int /*signal_number*/)
{
    int saved_errno = errno;
    if (key_modes_wanted && in_foreground()) {
        termios current;
        bool modes_lost = tcgetattr(input_fd, &current) != 0 || !are_key_modes(current);
        if (stop_handled || modes_lost) {
            set_modes(key_modes);
            redraw_wanted = 1;
        }
        stop_handled = 0;
    }
    errno = saved_errno;
}

// A signal that was ignored when the program started stays ignored, as
// for any tool started in the background; one that already has a handler
// (a sanitizer's, for the crash signals) stays with it.
bool at_default_at_start(int signal_number)
{
    struct sigaction current = {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

bool ignored_at_start(int signal_number)
{
    struct sigaction current = {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool stops_by_default(int signal_number)
{
    return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU || signal_number == SIGSTOP;
}

// The signals whose default action neither ends the process nor stops it.
bool continues_or_is_ignored_by_default(int signal_number)
{
    switch (signal_number) {
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
#ifdef SIGINFO
    case SIGINFO:
#endif
        return true;
    default:
        return false;
    }
}

// Every signal that would end the process or stop it, from 1 to the last
// real-time one. Numbers that the C library keeps for itself refuse a
// handler; sigaction fails for those, and for SIGKILL and SIGSTOP.
void install_handlers()
{
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
        if (continues_or_is_ignored_by_default(signal_number) || !at_default_at_start(signal_number))
            continue;
        if (stops_by_default(signal_number))
            set_handler(signal_number, on_stop);
        else
            set_handler(signal_number, on_ending_signal, true);
    }
    set_handler(SIGCONT, on_continue);
}

void flush_output()
{
    std::size_t written = 0;
    while (written < output_size && write_error == 0) {
        ssize_t result = write(output_fd, output + written, output_size - written);
        if (result > 0)
            written += static_cast<std::size_t>(result);
        else if (result < 0 && errno != EINTR)
            write_error = errno;
        else if (result == 0)
            write_error = EIO;
    }
    output_size = 0;
}

// What the line on screen holds, as a terminal shows it: 8 moves back one
// column, so an erase (8, 32, 8) leaves the erased character out.
void track_line(const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n')
            line_cursor = 0;
        else if (bytes[i] == backspace)
            line_cursor -= line_cursor > 0 ? 1 : 0;
        else if (line_cursor < sizeof line)
            line[line_cursor++] = bytes[i];
    }
}

void write_output(const char* bytes, std::size_t size)
{
    if (write_error != 0)
        return;
    if (on_terminal)
        track_line(bytes, size);
    if (size <= sizeof output - output_size) {
        std::memcpy(output + output_size, bytes, size);
        output_size += size;
        return;
    }
    while (size > 0) {
        if (output_size == sizeof output)
            flush_output();
        std::size_t room = sizeof output - output_size;
        std::size_t part = size < room ? size : room;
        std::memcpy(output + output_size, bytes, part);
        output_size += part;
        bytes += part;
        size -= part;
    }
}

// A read that finds no key yet waits for one, also on a descriptor that
// was left non-blocking.
bool wait_for_input()
{
    pollfd readable{input_fd, POLLIN, 0};
    return poll(&readable, 1, -1) >= 0 || errno == EINTR;
}

// On a new line, so that the screen spells again what Enter would return.
void redraw_line()
{
    char current[sizeof line];
    std::size_t size = line_cursor;
    std::memcpy(current, line, size);
    write_output("\n", 1);
    write_output(current, size);
    flush_output();
}

// Everything written so far is on the screen before the program waits.
bool fill_input()
{
    flush_output();
    while (write_error == 0 && !input_ended) {
        if (redraw_wanted) {
            redraw_wanted = 0;
            redraw_line();
        }
        ssize_t result = read(input_fd, input, sizeof input);
        if (result > 0) {
            input_size = static_cast<std::size_t>(result);
            input_next = 0;
            return true;
        }
        bool retry = result < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for_input()));
        if (!retry)
            input_ended = true;
    }
    return false;
}

std::optional<std::uint8_t> next_byte()
{
    if (input_next == input_size && !fill_input())
        return std::nullopt;
    return static_cast<std::uint8_t>(input[input_next++]);
}

// From a pipe or a file a line end of any kind (CR, LF, CR LF) is one
// Enter, and once an answer has been taken the rest of its line goes. The
// end of the input ends a last line that has no line end.
std::optional<std::uint8_t> next_piped_key()
{
    for (;;) {
        std::optional<std::uint8_t> byte = next_byte();
        if (!byte) {
            if (!line_pending || dropping_line)
                return byte;
            line_pending = false;
            return enter;
        }
        bool after_carriage_return = last_was_carriage_return;
        last_was_carriage_return = *byte == enter;
        if (*byte == line_feed && after_carriage_return)
            continue;
        bool line_end = *byte == line_feed || *byte == enter;
        if (dropping_line) {
            dropping_line = !line_end;
            continue;
        }
        line_pending = !line_end;
        return line_end ? enter : *byte;
    }
}

// On a terminal each escape sequence is the one key Escape.
std::optional<std::uint8_t> next_terminal_key()
{
    for (;;) {
        std::optional<std::uint8_t> byte = next_byte();
        if (!byte)
            return byte;
        if (std::optional<std::uint8_t> key = filter_escape_sequences(escapes, *byte))
            return key;
    }
}

std::optional<std::uint8_t> next_key()
{
    std::optional<std::uint8_t> key = on_terminal ? next_terminal_key() : next_piped_key();
    if (key && (*key == delete_key || *key == erase_key))
        return backspace;
    return key;
}

// Anything that is not printable shows as "?", so that the erase that
// follows a rejected key puts the line back exactly.
void echo(std::uint8_t key)
{
    char shown = key >= 32 && key < 127 ? static_cast<char>(key) : '?';
    write_output(&shown, 1);
}

std::optional<std::uint8_t> read_key(void* /*context*/, bool with_echo)
{
    std::optional<std::uint8_t> key = next_key();
    if (key && with_echo)
        echo(*key);
    return key;
}

void write_text(void* /*context*/, const char* bytes, std::size_t size)
{
    write_output(bytes, size);
}

void answer_taken(void* /*context*/)
{
    if (!on_terminal)
        dropping_line = true;
}

void report_write_error()
{
    char message[160];
    int size = std::snprintf(message, sizeof message, "screenmem: cannot write the output: %s\n", std::strerror(write_error));
    // Nothing is left to tell if standard error fails too.
    if (size > 0 && write(2, message, std::min<std::size_t>(static_cast<std::size_t>(size), sizeof message - 1)) < 0)
        return;
}

} // namespace

void console_open()
{
    sigpipe_ignored = ignored_at_start(SIGPIPE);
    on_terminal = isatty(input_fd) && tcgetattr(input_fd, &saved_modes) == 0;
    if (!on_terminal)
        return;
    key_modes = single_key_modes(saved_modes);
    if (saved_modes.c_cc[VERASE] != _POSIX_VDISABLE)
        erase_key = saved_modes.c_cc[VERASE];
    install_handlers();
    key_modes_wanted = 1;
    // Keys typed before the program started were already echoed and
    // line-edited by the terminal: they go. Started in the background, the
    // program stops here until it is brought to the foreground, and the
    // keys typed meanwhile go too.
    while (tcsetattr(input_fd, TCSAFLUSH, &key_modes) != 0 && errno == EINTR) {}
    // Nothing is on the screen yet to write again.
    redraw_wanted = 0;
}

keyboard console_keyboard()
{
    return keyboard{nullptr, read_key, write_text, answer_taken};
}

int console_close(int status)
{
    if (status != 0)
        write_output("\n", 1);
    flush_output();
    key_modes_wanted = 0;
    restore_modes();
    if (write_error == 0)
        return status;
    if (write_error == EPIPE && !sigpipe_ignored)
        take_default_action(SIGPIPE);
    report_write_error();
    return 1;
}
