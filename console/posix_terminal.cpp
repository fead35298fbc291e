// The terminal on POSIX: single-key modes through termios, and the signal
// policy that keeps them only while the program has the terminal.
//
// - Modes: single_key_modes, set_modes, restore_modes.
// - Ending signals: on_ending_signal puts the modes back, then ends the
//   program by the same signal.
// - Job control: on_stop gives the terminal back and stops; on_continue
//   takes it again and asks for the line to be written again.
// - The wait for a key, the one place where a continue is let in.
#include "console/posix_terminal.hpp"

#include <cerrno>
#include <csignal>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace screenmem {

namespace {

constexpr int input_fd = 0;

// What the signal handlers reach, set before any handler is installed:
// the modes as found, the single-key modes and whether those should be in
// force; a stop the program handled, and a continue in the foreground
// that the wait for a key answers by writing the line again; whether
// SIGCONT is caught at all (ignored at start, it stays ignored).
termios saved_modes;
termios key_modes;
volatile std::sig_atomic_t key_modes_wanted = 0;
volatile std::sig_atomic_t stop_handled = 0;
volatile std::sig_atomic_t redraw_wanted = 0;
bool continue_noted = false;

// The signal mask for the wait: the one at start, SIGCONT let in.
sigset_t wait_mask;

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
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT | PARMRK);
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Safe in a signal handler; 0, or why the modes could not be set. SIGTTOU
// is held off so that a program in the background is not stopped by it.
int set_modes(const termios& modes)
{
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    int result = 0;
    while ((result = tcsetattr(input_fd, TCSANOW, &modes)) != 0 && errno == EINTR) {}
    int error = result != 0 ? errno : 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

// In the foreground of its terminal, or on a terminal that is not its
// controlling one, where no other job shares it.
bool in_foreground()
{
    pid_t foreground = tcgetpgrp(input_fd);
    return foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
}

bool are_key_modes(const termios& modes)
{
    return modes.c_iflag == key_modes.c_iflag && modes.c_oflag == key_modes.c_oflag && modes.c_cflag == key_modes.c_cflag &&
           modes.c_lflag == key_modes.c_lflag && modes.c_cc[VMIN] == key_modes.c_cc[VMIN] && modes.c_cc[VTIME] == key_modes.c_cc[VTIME];
}

// The modes as found go back only over the program's own, while they are
// in force: once another job has set its own (a full-screen editor given
// the terminal while the program waits in the background), the terminal
// is left as that job has it. 0, or why they could not go back.
int restore_modes()
{
    termios current;
    if (tcgetattr(input_fd, &current) != 0 || !are_key_modes(current))
        return 0;
    return set_modes(saved_modes);
}

// With every other signal held off while it runs, on the signal stack of
// its own, so that a handler still runs when the program's stack has run
// out; reset_on_entry makes the default action come back at once, so
// that a fault inside the handler ends the process instead of calling it
// again.
void set_handler(int signal_number, void (*handler)(int), bool reset_on_entry = false)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_ONSTACK | (reset_on_entry ? SA_RESETHAND : 0));
    sigaction(signal_number, &action, nullptr);
}

// Takes signal_number's default action: the process ends, or for a stop
// signal stops until it is continued. Continued, the signal is held off
// again and handler put back, before anything else: a stop that comes
// from then on waits for the handler instead of stopping the process
// with whatever modes the handler goes on to set.
void take_default_action(int signal_number, void (*handler)(int) = SIG_DFL)
{
    set_handler(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    set_handler(signal_number, handler);
}

void on_ending_signal(int signal_number)
{
    if (int error = restore_modes(); error != 0)
        report_failure("restore the terminal's modes", error);
    take_default_action(signal_number);
}

// A continue sent since this stop signal came: a stop signal, once sent,
// discards the continues sent before it, so a continue still held is a
// later one, after which the stop must not happen. Only the few
// instructions between this look and the stop remain, where a continue
// still comes too late.
bool continue_held()
{
    sigset_t held;
    return sigpending(&held) == 0 && sigismember(&held, SIGCONT) == 1;
}

// SIGTSTP, SIGTTIN (also from a read in the background), and SIGTTOU
// sent from outside. From the background the modes are the shell's: they
// stay as they are. When the stop ends in the foreground the terminal is
// the program's again at once, so that nothing goes out in the shell's
// modes, and the wait writes the line again. Continued in the background,
// the continue in the foreground (on_continue) does both.
void on_stop(int signal_number)
{
    int saved_errno = errno;
    if (in_foreground())
        restore_modes();
    stop_handled = continue_noted ? 1 : 0;
    if (!continue_held())
        take_default_action(signal_number, on_stop);
    if (key_modes_wanted && in_foreground()) {
        set_modes(key_modes);
        redraw_wanted = stop_handled;
        stop_handled = 0;
    }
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
    return signal_disposition(signal_number) == SIG_DFL;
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

// Worked out where it is used, not at start-up: SIGRTMAX is a call into
// the C library.
int last_signal()
{
#ifdef SIGRTMAX
    return SIGRTMAX;
#else
    return NSIG - 1;
#endif
}

// Every signal that would end the process or stop it, from 1 to the last
// real-time one. Numbers that the C library keeps for itself refuse a
// handler; sigaction fails for those, and for SIGKILL and SIGSTOP.
void install_handlers()
{
    static char signal_stack[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = signal_stack;
    stack.ss_size = sizeof signal_stack;
    sigaltstack(&stack, nullptr);
    continue_noted = at_default_at_start(SIGCONT);
    for (int signal_number = 1, last = last_signal(); signal_number <= last; ++signal_number) {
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

// SIGCONT is held from the start and let in only by the wait's own mask:
// a continue is then seen at the wait and nowhere else, and a key costs no
// calls to change the mask. Ignored at start, it needs no holding.
void hold_continue()
{
    sigset_t continue_signal;
    sigemptyset(&continue_signal);
    sigaddset(&continue_signal, SIGCONT);
    sigprocmask(SIG_BLOCK, continue_noted ? &continue_signal : nullptr, &wait_mask);
    sigdelset(&wait_mask, SIGCONT);
}

bool take_redraw()
{
    bool wanted = redraw_wanted != 0;
    redraw_wanted = 0;
    return wanted;
}

} // namespace

bool terminal_open(int& erase_key)
{
    if (!isatty(input_fd) || tcgetattr(input_fd, &saved_modes) != 0)
        return false;
    key_modes = single_key_modes(saved_modes);
    erase_key = saved_modes.c_cc[VERASE] != _POSIX_VDISABLE ? saved_modes.c_cc[VERASE] : -1;
    install_handlers();
    hold_continue();
    key_modes_wanted = 1;
    // Keys typed before the program started were already echoed and
    // line-edited by the terminal: they go. Started in the background, the
    // program stops here until it is brought to the foreground, and the
    // keys typed meanwhile go too.
    while (tcsetattr(input_fd, TCSAFLUSH, &key_modes) != 0 && errno == EINTR) {}
    // Nothing is on the screen yet to write again, whatever stop and
    // continue came meanwhile.
    stop_handled = 0;
    redraw_wanted = 0;
    return true;
}

terminal_wait wait_for_key()
{
    for (bool ready = false; !ready;) {
        if (take_redraw())
            return terminal_wait::line_to_write_again;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(input_fd, &readable);
        // A failure other than a signal is left to the read to report.
        ready = pselect(input_fd + 1, &readable, nullptr, nullptr, nullptr, &wait_mask) >= 0 || errno != EINTR;
        // A stop that ended while a key was already waiting: the line
        // goes first, then the key.
        if (take_redraw())
            return terminal_wait::line_to_write_again;
    }
    return terminal_wait::key;
}

signal_handler signal_disposition(int signal_number)
{
    struct sigaction current = {};
    return sigaction(signal_number, nullptr, &current) == 0 ? current.sa_handler : SIG_ERR;
}

int terminal_close()
{
    key_modes_wanted = 0;
    return restore_modes();
}

void end_by_signal(int signal_number)
{
    take_default_action(signal_number);
}

} // namespace screenmem
