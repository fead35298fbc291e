// The console on POSIX: a terminal through termios, in single-key modes
// that every way out puts back, or a pipe or file.
#include "console/adapter.hpp"
#include "console/console.hpp"
#include "console/escape_sequences.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int input_fd = 0;
constexpr int output_fd = 1;
constexpr int error_fd = 2;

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
// With SIGCONT ignored at start, which it stays, nothing notes a continue:
// the stop handler then puts the single-key modes back itself.
bool continue_noted = false;

// On a terminal: where the keys stand in an escape sequence, and the line
// on screen since the last newline, up to the cursor.
escape_state escapes;
char line[256];
std::size_t line_cursor = 0;

// Why the input or the output failed, and whether a broken pipe should
// end the program by SIGPIPE.
int read_error = 0;
int write_error = 0;
bool sigpipe_ignored = false;

// What turning output processing on would wake besides the newline.
constexpr tcflag_t output_mappings = OCRNL | ONLRET | ONOCR
#ifdef OLCUC
                                     | OLCUC
#endif
    ;

termios single_key_modes(termios modes)
{
    // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and the rest become keys; Enter stays
    // 13 and every byte arrives whole. The output acts as a teletype's
    // whatever the terminal had: a newline returns to the first column,
    // and nothing else is mapped.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_oflag = (modes.c_oflag | OPOST | ONLCR) & ~static_cast<tcflag_t>(output_mappings);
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
    // Continued: on_continue has put the single-key modes back, unless
    // SIGCONT is ignored.
    if (!continue_noted) {
        stop_handled = 0;
        if (key_modes_wanted && in_foreground())
            set_modes(key_modes);
    }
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
    continue_noted = at_default_at_start(SIGCONT);
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
        if (continues_or_is_ignored_by_default(signal_number) || !at_default_at_start(signal_number))
            continue;
        if (stops_by_default(signal_number))
            set_handler(signal_number, on_stop);
        else
            set_handler(signal_number, on_ending_signal, true);
    }
    if (continue_noted)
        set_handler(SIGCONT, on_continue);
}

// What the line on screen holds, as a terminal shows it: 8 moves back one
// column, so an erase (8, 32, 8) leaves the erased character out.
void track_line(const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n')
            line_cursor = 0;
        else if (bytes[i] == key_backspace_code)
            line_cursor -= line_cursor > 0 ? 1 : 0;
        else if (line_cursor < sizeof line)
            line[line_cursor++] = bytes[i];
    }
}

// A descriptor that whoever started the program left non-blocking is
// waited for: a read that finds no key yet, or a write that finds no room,
// is tried again once the descriptor is ready.
bool wait_until_ready(int fd, short events)
{
    pollfd ready{fd, events, 0};
    return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

bool not_ready(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Writes all the bytes; 0, or the reason they could not all be written.
int write_all(int fd, const char* bytes, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        ssize_t result = write(fd, bytes + written, size - written);
        if (result > 0)
            written += static_cast<std::size_t>(result);
        else if (result == 0)
            return EIO;
        else if (errno != EINTR && !(not_ready(errno) && wait_until_ready(fd, POLLOUT)))
            return errno;
    }
    return 0;
}

// On a new line, so that the screen spells again what Enter would return.
bool redraw_line()
{
    char current[sizeof line];
    std::size_t size = line_cursor;
    std::memcpy(current, line, size);
    write_output("\n", 1);
    write_output(current, size);
    return flush_output();
}

// Nothing is left to tell if standard error fails too.
void report_error(const char* what, int error)
{
    char message[160];
    int size = std::snprintf(message, sizeof message, "screenmem: cannot %s: %s\n", what, std::strerror(error));
    if (size > 0)
        write_all(error_fd, message, std::min<std::size_t>(static_cast<std::size_t>(size), sizeof message - 1));
}

} // namespace

bool write_all_output(const char* bytes, std::size_t size)
{
    write_error = write_all(output_fd, bytes, size);
    return write_error == 0;
}

void note_console_output(const char* bytes, std::size_t size)
{
    track_line(bytes, size);
}

// On a terminal the wait for a key also waits for a continue: SIGCONT is
// held while the redraw is checked and let in only inside the wait, so
// that a continue just before it is not missed.
bool wait_for_key_or_continue()
{
    sigset_t continue_signal, previous;
    sigemptyset(&continue_signal);
    sigaddset(&continue_signal, SIGCONT);
    sigprocmask(SIG_BLOCK, &continue_signal, &previous);
    bool written = true;
    for (int ready = -1; written && ready < 0;) {
        if (redraw_wanted) {
            redraw_wanted = 0;
            written = redraw_line();
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(input_fd, &readable);
        ready = pselect(input_fd + 1, &readable, nullptr, nullptr, nullptr, &previous);
        if (ready < 0 && errno != EINTR)
            break;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

// The end of the input is a read of 0 bytes, and on a terminal also EIO
// (a hang-up, or a read from the background that cannot stop the
// program); any other failed read is kept, to be reported.
std::size_t read_input(char* bytes, std::size_t size)
{
    for (;;) {
        if (on_terminal && !wait_for_key_or_continue())
            return 0;
        ssize_t result = read(input_fd, bytes, size);
        if (result >= 0)
            return static_cast<std::size_t>(result);
        if (errno == EINTR || (not_ready(errno) && wait_until_ready(input_fd, POLLIN)))
            continue;
        if (!(on_terminal && errno == EIO))
            read_error = errno;
        return 0;
    }
}

// Each escape sequence is the one key Escape; DEL and the terminal's own
// erase key are Backspace.
std::optional<std::uint8_t> console_key()
{
    for (;;) {
        std::optional<std::uint8_t> byte = next_byte();
        if (!byte)
            return byte;
        std::optional<std::uint8_t> key = filter_escape_sequences(escapes, *byte);
        if (key && (*key == key_delete_code || *key == erase_key))
            return key_backspace_code;
        if (key)
            return key;
    }
}

int close_adapter(int status, bool write_failed)
{
    key_modes_wanted = 0;
    restore_modes();
    if (read_error != 0)
        report_error("read the input", read_error);
    if (!write_failed)
        return read_error != 0 ? 1 : status;
    if (write_error == EPIPE && !sigpipe_ignored)
        take_default_action(SIGPIPE);
    report_error("write the output", write_error);
    return 1;
}

void console_open()
{
    sigpipe_ignored = ignored_at_start(SIGPIPE);
    on_terminal = isatty(input_fd) && tcgetattr(input_fd, &saved_modes) == 0;
    use_console_keys(on_terminal);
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
