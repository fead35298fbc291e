#include "tests/console/program.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vterm.h>

namespace {

// The pseudo-terminal and the emulator both take this size, so lines wrap alike in both.
constexpr int rows = 24;
constexpr int columns = 80;

void write_all(int fd, const std::string& bytes)
{
    // A write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted write is retried; another error drops the rest without a report.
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
    // The condition is tested before the deadline on each turn, so one that comes true during the
    // last read still counts. Each read waits at most 20 ms, which keeps conditions that don't
    // depend on output, such as an exit, checked often.
    auto deadline = clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (clock::now() > deadline)
            return false;
        read_some(session, 20);
    }
    return true;
}

} // namespace

piped_run run_piped(const std::string& input, const piped_options& options)
{
    int to_program[2], from_program[2], errors_of_program[2];
    if (pipe(to_program) != 0 || pipe(from_program) != 0 || pipe(errors_of_program) != 0)
        return {"", -1, ""};
    // The flag belongs to the pipe end, not to the descriptor number, so it survives the fork and
    // dup2 and the program inherits it. The test's own ends stay blocking.
    if (options.nonblocking_input)
        fcntl(to_program[0], F_SETFL, O_NONBLOCK);
    if (options.nonblocking_output)
        fcntl(from_program[1], F_SETFL, O_NONBLOCK);
    pid_t pid = fork();
    if (pid == 0) {
        // Ignored and default signals both carry over an exec, so this decides what the program
        // starts with, whatever the test process has set.
        signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        dup2(to_program[0], 0);
        if (options.open_input) {
            // With 0 free, open usually returns 0 itself and nothing is left to move. A result of
            // -1 leaves the program with no standard input at all.
            close(0);
            int input = options.open_input();
            if (input > 0) {
                dup2(input, 0);
                close(input);
            }
        }
        dup2(from_program[1], 1);
        dup2(errors_of_program[1], 2);
        // If the program kept the write end of its own input, it would never see that input end.
        for (int fd : {to_program[0], to_program[1], from_program[0], from_program[1], errors_of_program[0], errors_of_program[1]})
            close(fd);
        execl(SCREENMEM_PROGRAM, "screenmem", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the test held these write ends, its reads would never reach the end of the output, and
    // the loop below would not finish.
    close(to_program[0]);
    close(from_program[1]);
    close(errors_of_program[1]);
    if (options.output_closed) {
        close(from_program[0]);
        from_program[0] = -1;
    }
    // Input goes in while output comes out, so neither pipe fills up.
    std::string output, errors;
    // With an input of its own the program gets nothing through the pipe: everything counts as
    // written, so the first turn of the loop closes it.
    std::size_t written = options.open_input ? input.size() : 0;
    // True means that no pause is still to come. With first_part 5, the first writes stop at byte
    // 5, the loop sleeps once for pause_ms, then the rest goes in.
    bool paused = options.first_part == 0;
    bool output_paused = options.output_pause_ms == 0;
    pollfd fds[3] = {{from_program[0], POLLIN, 0}, {errors_of_program[0], POLLIN, 0}, {to_program[1], POLLOUT, 0}};
    // A program that ends before reading all its input must make the write below fail, not kill
    // the test. This stays set after the call, which is why children set SIGPIPE again.
    signal(SIGPIPE, SIG_IGN);
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // Closing the pipe is how the program learns of the end of its input. The -1 makes poll
        // skip the entry.
        if (written == input.size() && fds[2].fd >= 0) {
            close(to_program[1]);
            fds[2].fd = -1;
        }
        if (!paused && written == options.first_part) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pause_ms));
            paused = true;
        }
        poll(fds, 3, -1);
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR))) {
            std::size_t end = paused ? input.size() : options.first_part;
            ssize_t n = write(to_program[1], input.data() + written, end - written);
            // A failed write counts the whole input as written, so the next turn closes the pipe
            // instead of trying again.
            written = n > 0 ? written + static_cast<std::size_t>(n) : input.size();
        }
        for (int which = 0; which < 2; ++which) {
            // A hangup without data must be handled too: the read then returns 0, and the entry is
            // closed and set to -1, which ends the loop once both are.
            if (fds[which].fd < 0 || (fds[which].revents & (POLLIN | POLLHUP)) == 0)
                continue;
            // Neither output is read during this one sleep, so a program that writes enough finds
            // its pipe full.
            if (!output_paused) {
                std::this_thread::sleep_for(std::chrono::milliseconds(options.output_pause_ms));
                output_paused = true;
            }
            char bytes[65536];
            ssize_t n = read(fds[which].fd, bytes, sizeof bytes);
            if (n > 0) {
                (which == 0 ? output : errors).append(bytes, static_cast<std::size_t>(n));
            } else {
                close(fds[which].fd);
                fds[which].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0)
        close(to_program[1]);
    int status = -1;
    waitpid(pid, &status, 0);
    return {output, status, errors};
}

namespace {

[[noreturn]] void exec_program(const terminal_session& session, const launch_options& options)
{
    // Ten of the ending signals dump core: not here.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The copies made by dup2 stay open over the exec even where the original descriptor is marked
    // close-on-exec.
    dup2(session.slave, 0);
    dup2(options.output_fd >= 0 ? options.output_fd : session.slave, 1);
    dup2(options.error_fd >= 0 ? options.error_fd : session.slave, 2);
    // Standard output and error share this flag where they are the terminal too, since all are
    // copies of one open slave.
    if (options.nonblocking)
        fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    if (options.hangup_ignored)
        signal(SIGHUP, SIG_IGN);
    if (options.ignored_signal != 0)
        signal(options.ignored_signal, SIG_IGN);
    // run_piped leaves SIGPIPE ignored in the test process, and that would pass through fork and
    // exec to the program.
    signal(SIGPIPE, SIG_DFL);
    close(session.master);
    close(session.slave);
    if (options.signal_actions_file)
        execlp("strace", "strace", "-qq", "-e", "trace=rt_sigaction", "-o", options.signal_actions_file, SCREENMEM_PROGRAM,
               static_cast<char*>(nullptr));
    else
        execl(SCREENMEM_PROGRAM, "screenmem", static_cast<char*>(nullptr));
    _exit(127);
}

// The shell's part: puts the program in a process group of its own, in
// the foreground unless it starts in the background; moves the terminal
// between that group and its own on command; waits for the program to end
// and ends the same way. The child takes the terminal itself too, so that
// the program never starts before it is in the foreground.
[[noreturn]] void run_as_job(const terminal_session& session, const launch_options& options, int report_fd, int control_fd, int answer_fd)
{
    pid_t program = fork();
    if (program == 0) {
        // Both the child and its parent set the group, so it exists whichever of them runs first.
        setpgid(0, 0);
        if (!options.in_background) {
            // The new group is still in the background here, where tcsetpgrp would raise SIGTTOU
            // and stop the process. The default returns before the exec, as an ignored signal
            // would be inherited.
            signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(session.slave, getpid());
            signal(SIGTTOU, SIG_DFL);
        }
        close(control_fd);
        close(answer_fd);
        exec_program(session, options);
    }
    // As a shell does, so that it may move the terminal from the background.
    signal(SIGTTOU, SIG_IGN);
    setpgid(program, program);
    if (!options.in_background)
        tcsetpgrp(session.slave, program);
    // The test is not the program's parent, so this is how it learns the process id to signal.
    ssize_t ignored = write(report_fd, &program, sizeof program);
    (void)ignored;
    int status = 0;
    for (;;) {
        pollfd command{control_fd, POLLIN, 0};
        if (poll(&command, 1, 20) > 0) {
            char what = 0;
            if (read(control_fd, &what, 1) == 1) {
                // The letter f puts the program's group in the foreground; another letter puts the
                // shell's own there. The answer follows the move, so the test goes on only once it
                // is done.
                tcsetpgrp(session.slave, what == 'f' ? program : getpgrp());
                ignored = write(answer_fd, &what, 1);
            }
        }
        // Without WUNTRACED a stopped program is not reported, so the shell keeps serving commands
        // while it is stopped.
        pid_t ended = waitpid(program, &status, WNOHANG);
        if (ended == program || (ended < 0 && errno != EINTR))
            break;
    }
    // Dying by the same signal gives the test the wait status it would see if the program were its
    // own child.
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

} // namespace

terminal_session start_on_terminal(const launch_options& options)
{
    terminal_session session;
    winsize size{rows, columns, 0, 0};
    int report[2], control[2], answer[2];
    if (openpty(&session.master, &session.slave, nullptr, nullptr, &size) != 0 || pipe2(report, O_CLOEXEC) != 0 ||
        pipe2(control, O_CLOEXEC) != 0 || pipe2(answer, O_CLOEXEC) != 0)
        return session;
    // Done before modes_before is recorded, so the modes to be restored include these changes.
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
    tcgetattr(session.slave, &session.modes_before);
    session.pid = fork();
    if (session.pid == 0) {
        // Only the leader of a session without a terminal can take one as its controlling
        // terminal, so setsid comes before the ioctl.
        setsid();
        ioctl(session.slave, TIOCSCTTY, 0);
        if (options.as_job)
            run_as_job(session, options, report[1], control[0], answer[1]);
        exec_program(session, options);
    }
    // With the test's copy closed, the read below returns 0 if the shell ends without reporting,
    // and program becomes -1 instead of the test hanging.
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

namespace {

// Sends one command and waits up to 10 s for the same letter to come back; a failure at any step
// gives false.
bool tell_shell(terminal_session& session, char what)
{
    char answer = 0;
    pollfd answered{session.shell_answer, POLLIN, 0};
    return write(session.shell_control, &what, 1) == 1 && poll(&answered, 1, 10000) == 1 && read(session.shell_answer, &answer, 1) == 1 &&
           answer == what;
}

} // namespace

bool give_terminal_to_job(terminal_session& session)
{
    return tell_shell(session, 'f');
}

bool take_terminal_back(terminal_session& session)
{
    return tell_shell(session, 'b');
}

bool wait_for_output(terminal_session& session, const std::string& text)
{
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
    // waitpid gives 0 while the child runs. Output is read meanwhile, so the program can't get
    // stuck on a full terminal, and what remains is drained until 20 ms pass with nothing new.
    if (!read_until(session, [&] { return waitpid(session.pid, &session.wait_status, WNOHANG) != 0; }))
        return false;
    while (read_some(session, 20)) {}
    return true;
}

// The state letter of the program in /proc: T when it is stopped.
char process_state(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* stat = std::fopen(path, "r");
    if (!stat)
        return '?';
    char state = '?';
    // Skips the process id and the name in parentheses: "42 (screenmem) T" gives T.
    if (std::fscanf(stat, "%*d (%*[^)]) %c", &state) != 1)
        state = '?';
    std::fclose(stat);
    return state;
}

bool ignores(pid_t pid, int signal_number)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* status = std::fopen(path, "r");
    if (!status)
        return false;
    char line[256];
    unsigned long long ignored = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "SigIgn: %llx", &ignored) == 1)
            break;
    std::fclose(status);
    // Signal n is bit n - 1 of the hexadecimal mask: for SIGPIPE, 13, a mask of 1000 shifted right
    // by 12 leaves 1.
    return (ignored >> (signal_number - 1) & 1) != 0;
}

bool wait_for_stop(terminal_session& session)
{
    // The state comes from /proc because a job is the shell's child, and waitpid works only on
    // one's own children.
    return read_until(session, [&] { return process_state(session.program) == 'T'; });
}

bool wait_for_modes(terminal_session& session, bool (*wanted)(const termios&))
{
    return read_until(session, [&] { return wanted(terminal_modes(session)); });
}

void finish(terminal_session& session)
{
    // A child already reaped by wait_for_exit gives -1 here, so nothing is killed and its wait
    // status stays. The program is killed before the shell, since it would outlive it in its own
    // group.
    if (session.pid > 0 && waitpid(session.pid, &session.wait_status, WNOHANG) == 0) {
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
    // Forgets the closed descriptors and the freed emulator, so that they are not used again.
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
            std::uint32_t c = cell.chars[0];
            // An empty cell reads as a space and a character beyond ASCII as #, so each cell gives
            // one char and positions in the string match columns.
            line += c == 0 ? ' ' : c < 128 ? static_cast<char>(c) : '#';
        }
        // On a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text.push_back(line);
    }
    // Only blank rows at the bottom go; those above text stay, so an index is still the row
    // number.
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
    // Read through the slave, which the test keeps open, so the modes can still be read after the
    // program has ended.
    termios modes{};
    tcgetattr(session.slave, &modes);
    return modes;
}

bool same_modes(const termios& a, const termios& b)
{
    // Compares the four flag words and the control characters; line speeds are left out.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
