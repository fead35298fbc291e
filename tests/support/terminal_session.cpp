/*
 * Runs a program on a pseudo-terminal and lets a test act as the person in front of it.
 * start_on_terminal forks the child and returns the session that the other functions share. Keys
 * go into the master; what comes back is both kept in output and fed to the emulator. That happens
 * only while one of the waiting or reading functions runs, so the screen is as fresh as the last
 * of those calls. finish comes last and releases the child, the emulator and the descriptors.
 */
#include "tests/support/terminal_session.hpp"

#include "tests/support/job_shell.hpp"
#include "tests/support/program_launch.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

namespace {

constexpr int rows = 24;
constexpr int columns = 80;

// Carries on after a short write or EINTR. Any other error ends it silently, so a caller notices
// only by output that fails to come.
void write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return;
    }
}

// Reads what the program wrote within timeout_ms; false when nothing came.
bool read_some(terminal_session& session, int timeout_ms)
{
    pollfd readable{session.master, POLLIN, 0};
    if (poll(&readable, 1, timeout_ms) <= 0)
        return false;
    char bytes[4096];
    ssize_t n = read(session.master, bytes, sizeof bytes);
    if (n <= 0)
        return false;
    session.output.append(bytes, static_cast<std::size_t>(n));
    vterm_input_write(session.emulator, bytes, static_cast<std::size_t>(n));
    return true;
}

using clock = std::chrono::steady_clock;

// Reads the program's output until done() holds; false if it still does
// not after 10 s.
template <typename Condition> bool read_until(terminal_session& session, Condition done)
{
    auto deadline = clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (clock::now() > deadline)
            return false;
        // The short slice has conditions that no output announces, such as an exit or a change of
        // modes, checked again at least about every 20 ms.
        read_some(session, 20);
    }
    return true;
}

} // namespace

terminal_session start_on_terminal(const launch_options& options)
{
    terminal_session session;
    winsize size{rows, columns, 0, 0};
    int report[2], control[2], answer[2];
    // On failure the session goes back with pid still -1 and no emulator. The pipes close on exec,
    // so the program does not inherit them.
    if (openpty(&session.master, &session.slave, nullptr, nullptr, &size) != 0 || pipe2(report, O_CLOEXEC) != 0 ||
        pipe2(control, O_CLOEXEC) != 0 || pipe2(answer, O_CLOEXEC) != 0)
        return session;
    if (options.set_modes_before) {
        termios modes{};
        tcgetattr(session.slave, &modes);
        options.set_modes_before(modes);
        tcsetattr(session.slave, TCSANOW, &modes);
    }
    session.emulator = vterm_new(rows, columns);
    vterm_set_utf8(session.emulator, 1);
    vterm_screen_reset(vterm_obtain_screen(session.emulator), 1);
    write_all(session.master, options.typed_before_start);
    // The terminal takes keys in asynchronously: only once it has echoed
    // them are they waiting in its line buffer, typed before the start.
    read_until(session, [&] { return session.output.size() >= options.typed_before_start.size(); });
    // Taken after set_modes_before, so the baseline includes the changes it made.
    tcgetattr(session.slave, &session.modes_before);
    session.pid = fork();
    if (session.pid == 0) {
        // Only a session leader without a controlling terminal can acquire one, so setsid has to
        // precede TIOCSCTTY.
        setsid();
        ioctl(session.slave, TIOCSCTTY, 0);
        if (options.as_job)
            run_as_job(session, options, report[1], control[0], answer[1]);
        exec_program(session, options);
    }
    // With this end left open here, the read below could wait forever if the child died before
    // reporting.
    close(report[1]);
    close(control[0]);
    close(answer[1]);
    session.shell_control = control[1];
    session.shell_answer = answer[0];
    session.program = session.pid;
    if (options.as_job && read(report[0], &session.program, sizeof session.program) != sizeof session.program)
        session.program = -1;
    close(report[0]);
    return session;
}

void type(terminal_session& session, const std::string& keys)
{
    write_all(session.master, keys);
}

bool wait_until(terminal_session& session, const std::function<bool()>& done)
{
    return read_until(session, done);
}

bool wait_for_output(terminal_session& session, const std::string& text)
{
    // The search covers everything since the start, so text that came before this call counts at
    // once.
    return read_until(session, [&] { return session.output.find(text) != std::string::npos; });
}

bool wait_for_output_size(terminal_session& session, std::size_t size)
{
    return read_until(session, [&] { return session.output.size() >= size; });
}

void read_for(terminal_session& session, int ms)
{
    auto end = clock::now() + std::chrono::milliseconds(ms);
    while (clock::now() < end)
        read_some(session, 20);
}

bool wait_for_exit(terminal_session& session)
{
    // waitpid gives 0 while the child runs. Its pid, or -1 for a child already reaped, ends the
    // wait.
    if (!read_until(session, [&] { return waitpid(session.pid, &session.wait_status, WNOHANG) != 0; }))
        return false;
    // Last words may still sit in the terminal after the exit, so reading goes on until 20 ms
    // bring nothing.
    while (read_some(session, 20)) {}
    return true;
}

bool wait_for_modes(terminal_session& session, bool (*wanted)(const termios&))
{
    return read_until(session, [&] { return wanted(terminal_modes(session)); });
}

void finish(terminal_session& session)
{
    // A child that wait_for_exit has reaped gives -1 here, so its pid, which the system may have
    // reused, gets no signal.
    if (session.pid > 0 && waitpid(session.pid, &session.wait_status, WNOHANG) == 0) {
        // Killing the shell alone would leave its job running. The check also matters because kill
        // with -1 would signal every process it may reach.
        if (session.program > 0)
            kill(session.program, SIGKILL);
        kill(session.pid, SIGKILL);
        waitpid(session.pid, &session.wait_status, 0);
    }
    if (session.emulator)
        vterm_free(session.emulator);
    if (session.master >= 0)
        close(session.master);
    if (session.slave >= 0)
        close(session.slave);
    for (int fd : {session.shell_control, session.shell_answer})
        if (fd >= 0)
            close(fd);
    // Back to -1 and null, so a second finish does nothing. Output and wait_status are lost too:
    // read them first.
    session = terminal_session{};
}

std::vector<std::string> screen_rows(const terminal_session& session)
{
    VTermScreen* screen = vterm_obtain_screen(session.emulator);
    std::vector<std::string> text;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
            // One byte per cell keeps string positions equal to columns: an empty cell becomes a
            // space, and anything beyond ASCII a '#'.
            std::uint32_t c = cell.chars[0];
            line += c == 0 ? ' ' : c < 128 ? static_cast<char>(c) : '#';
        }
        // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole line goes.
        line.erase(line.find_last_not_of(' ') + 1);
        text.push_back(line);
    }
    // Blank rows at the bottom are dropped, so the result can have fewer than 24 entries, or none.
    while (!text.empty() && text.back().empty())
        text.pop_back();
    return text;
}

std::pair<int, int> cursor(const terminal_session& session)
{
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(session.emulator), &position);
    return {position.row, position.col};
}

termios terminal_modes(const terminal_session& session)
{
    termios modes{};
    tcgetattr(session.slave, &modes);
    return modes;
}

bool same_modes(const termios& a, const termios& b)
{
    // Compared by field, as padding bytes could differ between equal modes. Line speeds are not
    // compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
