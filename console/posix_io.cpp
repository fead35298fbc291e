// The console's bytes on POSIX: standard input and output as descriptors,
// with the waits that a descriptor left non-blocking needs, the reasons
// of a failed read or write, and the terminal of posix_terminal.cpp when
// standard input is one. It keeps no state: the session keeps the kind of
// input and the errors.
#include "console/platform.hpp"
#include "console/posix_terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace screenmem {

namespace {

constexpr int input_fd = 0;
constexpr int output_fd = 1;
constexpr int error_fd = 2;

// How every reason on standard error begins: "screenmem: cannot read the
// input: ...".
constexpr char failure_prefix[] = "screenmem: cannot ";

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

// A terminal that hung up takes no more output: what cannot be written
// to it then is the end of the session, not a failure to report.
bool hung_up(int fd)
{
    pollfd terminal{fd, 0, 0};
    return poll(&terminal, 1, 0) > 0 && (terminal.revents & POLLHUP) != 0;
}

} // namespace

// Built without snprintf or strerror, which a signal handler may not call:
// glibc's untranslated text of the reason is safe there, and so is
// write_all.
void report_failure(const char* what, int error)
{
#ifdef __GLIBC__
    const char* reason = strerrordesc_np(error);
#else
    const char* reason = std::strerror(error);
#endif
    char message[256];
    std::size_t size = 0;
    for (const char* part : {failure_prefix, what, ": ", reason ? reason : "unknown error"})
        for (; *part != '\0' && size < sizeof message - 1; ++part)
            message[size++] = *part;
    message[size++] = '\n';
    write_all(error_fd, message, size);
}

namespace {

// On a terminal whose line the program left unfinished, the first reason
// starts a line of its own. Nothing is left to tell if standard error
// fails too. (A signal handler, which may not format, has report_failure.)
void report_error(const char* what, int error, bool& line_started)
{
    char message[256];
    int size = std::snprintf(message, sizeof message, "%s%s%s: %s\n", line_started && isatty(error_fd) ? "\n" : "", failure_prefix, what,
                             std::strerror(error));
    line_started = false;
    if (size > 0)
        write_all(error_fd, message, std::min<std::size_t>(static_cast<std::size_t>(size), sizeof message - 1));
}

} // namespace

platform_start platform_open()
{
    int erase_key = -1;
    bool on_terminal = terminal_open(erase_key);
    return {on_terminal ? input_kind::terminal : input_kind::lines, erase_key};
}

// The end of the input is a read of 0 bytes, and on a terminal also EIO
// (a hang-up, or a read from the background that cannot stop the
// program); any other failed read is kept, to be reported.
platform_input platform_read(input_kind kind, char* bytes, std::size_t size)
{
    bool on_terminal = kind == input_kind::terminal;
    for (;;) {
        if (on_terminal && wait_for_key() == terminal_wait::line_to_write_again)
            return {0, true, 0};
        ssize_t result = read(input_fd, bytes, size);
        if (result >= 0)
            return {static_cast<std::size_t>(result), false, 0};
        if (errno == EINTR || (not_ready(errno) && wait_until_ready(input_fd, POLLIN)))
            continue;
        return {0, false, on_terminal && errno == EIO ? 0 : errno};
    }
}

int platform_write(const char* bytes, std::size_t size)
{
    return write_all(output_fd, bytes, size);
}

// A broken pipe ends the program by SIGPIPE, once the modes are back,
// unless SIGPIPE was ignored at start (the program catches it only on a
// terminal, and only where it was not ignored). A hung-up terminal ends
// it quietly, with status 1.
int platform_close(input_kind kind, int status, int read_error, int write_error, bool line_started)
{
    int restore_error = kind == input_kind::terminal ? terminal_close() : 0;
    if (restore_error != 0)
        report_error("restore the terminal's modes", restore_error, line_started);
    if (read_error != 0)
        report_error("read the input", read_error, line_started);
    if (write_error == EPIPE && signal_disposition(SIGPIPE) != SIG_IGN)
        end_by_signal(SIGPIPE);
    if (write_error == EIO && hung_up(output_fd))
        return 1;
    if (write_error != 0)
        report_error("write the output", write_error, line_started);
    return restore_error != 0 || read_error != 0 || write_error != 0 ? 1 : status;
}

} // namespace screenmem
