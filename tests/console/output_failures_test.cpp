// Output that fails or must wait: an interrupted write, a non-blocking
// terminal, a broken pipe, a full disk.
#include "tests/console/program_on_terminal.hpp"

#include "tests/support/process_probe.hpp"
#include "tests/support/tested_program.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <thread>

namespace {

class OutputFailures : public ProgramOnTerminal {};

// A signal that interrupts a write that is waiting for room in the pipe
// is not a failed write: every byte still comes out.
TEST_F(OutputFailures, AnInterruptedWriteCarriesOn)
{
    int output = start_writing_to_a_pipe();
    ASSERT_GE(output, 0);
    // The keys go in once the program has the terminal in single-key modes.
    std::string written;
    char bytes[65536];
    while (written.find(expected::bits_line) == std::string::npos) {
        ssize_t n = read(output, bytes, sizeof bytes);
        ASSERT_GT(n, 0);
        written.append(bytes, static_cast<std::size_t>(n));
    }
    std::string keys, wanted;
    for (int pass = 0; pass < 200; ++pass) {
        keys += "8\r16\r640\r480\r" + std::string(pass < 199 ? "y" : "n");
        wanted += expected::typical_pass + (pass < 199 ? "y" : "n");
    }
    type(session, keys);
    // The pipe fills and the program waits in write; a caught signal then
    // interrupts the write.
    for (int n = 0; n < 5; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(session.program, SIGCONT);
    }
    for (ssize_t n; (n = read(output, bytes, sizeof bytes)) > 0;)
        written.append(bytes, static_cast<std::size_t>(n));
    close(output);
    ASSERT_TRUE(wait_for_exit(session));
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0) << session.wait_status;
    EXPECT_EQ(written, wanted);
}

// A terminal left non-blocking whose reader pauses: 20 kB pasted at the
// question fill its output, and the program waits for room instead of
// giving up.
TEST_F(OutputFailures, ANonBlockingTerminalIsWaitedFor)
{
    launch_options options;
    options.nonblocking = true;
    start(options);
    type(session, "8\r16\r640\r480\r");
    ASSERT_TRUE(wait_for_output(session, expected::question));
    const std::string rejected(20000, 'x');
    std::thread paste([&] { type(session, rejected + "n"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(wait_for_exit(session));
    paste.join();
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0) << session.wait_status;
    std::string shown;
    for (char key : rejected)
        shown += key + expected::erase;
    const std::string tail = expected::question + shown + "n";
    ASSERT_GE(session.output.size(), tail.size());
    EXPECT_EQ(session.output.substr(session.output.size() - tail.size()), tail);
    EXPECT_TRUE(same_modes(before, terminal_modes(session)));
}

// screenmem | head -c 20, with the keys from the terminal; also with
// SIGPIPE blocked in the mask the program inherits, where the write fails
// with EPIPE and the signal waits.
TEST_F(OutputFailures, BrokenPipeRestoresTheModesThenEndsBySigpipe)
{
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "SIGPIPE blocked at start" : "SIGPIPE at its default");
        launch_options options;
        options.blocked_signal = blocked ? SIGPIPE : 0;
        int output = start_writing_to_a_pipe(options);
        ASSERT_GE(output, 0);
        char head[20];
        ASSERT_EQ(read(output, head, sizeof head), static_cast<ssize_t>(sizeof head));
        close(output);
        type(session, "8\r16\r");
        expect_killed_by(SIGPIPE);
        finish(session);
    }
}

// Output that waits for room in a full pipe, with the keys from the
// terminal, while the program is stopped and continued: every byte still
// comes out, the line on screen written again after the continue, with no
// failure and status 0. The same where the pipe is non-blocking and the
// program waits for room itself.
TEST_F(OutputFailures, OutputThatWaitsSurvivesAStop)
{
    for (bool nonblocking : {false, true}) {
        SCOPED_TRACE(nonblocking ? "a non-blocking pipe" : "a blocking pipe");
        launch_options options;
        options.as_job = true;
        int output[2];
        ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
        if (nonblocking)
            fcntl(output[1], F_SETFL, fcntl(output[1], F_GETFL) | O_NONBLOCK);
        options.output_fd = output[1];
        session = start_on_terminal(options);
        close(output[1]);
        before = session.modes_before;
        std::string written;
        char bytes[65536];
        while (written.find(expected::bits_line) == std::string::npos) {
            ssize_t n = read(output[0], bytes, sizeof bytes);
            ASSERT_GT(n, 0);
            written.append(bytes, static_cast<std::size_t>(n));
        }
        ASSERT_TRUE(wait_for_modes(session, single_key_modes));
        constexpr int passes = 300;
        std::string keys;
        for (int pass = 0; pass < passes; ++pass)
            keys += "8\r16\r640\r480\r" + std::string(pass < passes - 1 ? "y" : "n");
        type(session, keys);
        // The pipe fills and the program waits for room; then the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(session.program, SIGTSTP);
        ASSERT_TRUE(wait_for_stop(session));
        EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "stopped in single-key modes";
        kill(session.program, SIGCONT);
        for (ssize_t n; (n = read(output[0], bytes, sizeof bytes)) > 0;)
            written.append(bytes, static_cast<std::size_t>(n));
        close(output[0]);
        ASSERT_TRUE(wait_for_exit(session));
        EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0) << session.wait_status;
        EXPECT_EQ(session.output.find("cannot"), std::string::npos) << session.output;
        std::size_t reports = 0;
        for (std::size_t at = written.find(expected::typical_report); at != std::string::npos;
             at = written.find(expected::typical_report, at + 1))
            ++reports;
        EXPECT_EQ(reports, static_cast<std::size_t>(passes));
        EXPECT_EQ(written.back(), 'n');
        EXPECT_TRUE(same_modes(before, terminal_modes(session)));
        finish(session);
    }
}

TEST_F(OutputFailures, FailedWriteRestoresTheModesAndSaysWhy)
{
    int full = open("/dev/full", O_WRONLY);
    int error[2];
    ASSERT_GE(full, 0);
    ASSERT_EQ(pipe2(error, O_CLOEXEC), 0);
    launch_options options;
    options.output_fd = full;
    options.error_fd = error[1];
    session = start_on_terminal(options);
    close(full);
    close(error[1]);
    before = session.modes_before;
    ASSERT_TRUE(wait_for_exit(session)) << "still running";
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
    EXPECT_TRUE(same_modes(before, terminal_modes(session)));
    char message[256] = {};
    ssize_t size = read(error[0], message, sizeof message - 1);
    close(error[0]);
    EXPECT_GT(size, 0);
    EXPECT_STREQ(message, "screenmem: cannot write the output: No space left on device\n");
}

// Putting the modes back fails (EIO, from a preloaded tcsetattr): the
// reason on a line of its own and status 1 after the answer n; after an
// ending signal, the reason and the end by that signal.
TEST_F(OutputFailures, ARestoreThatFailsSaysWhy)
{
    launch_options options;
    options.preload = SCREENMEM_FAULTY_CALLS;
    options.preload_setting = "SCREENMEM_FAULT=restore-fails";
    const std::string reason = "screenmem: cannot restore the terminal's modes: Input/output error";
    start(options);
    type(session, "8\r16\r640\r480\rn");
    ASSERT_TRUE(wait_for_exit(session));
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
    std::vector<std::string> rows = screen_rows(session);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], expected::question + "n");
    EXPECT_EQ(rows.back(), reason);
    finish(session);

    start(options);
    kill(session.program, SIGTERM);
    ASSERT_TRUE(wait_for_exit(session));
    EXPECT_TRUE(WIFSIGNALED(session.wait_status) && WTERMSIG(session.wait_status) == SIGTERM) << session.wait_status;
    EXPECT_NE(session.output.find(reason), std::string::npos) << testing::PrintToString(session.output);
}

// On a terminal, a write that fails once a prompt is on the screen (the
// echo of a key): the reason starts a line of its own.
TEST_F(OutputFailures, TheReasonOfAFailedWriteStartsALineOfItsOwn)
{
    launch_options options;
    options.preload = SCREENMEM_FAULTY_CALLS;
    options.preload_setting = "SCREENMEM_FAULT=second-write-fails";
    start(options);
    type(session, "8");
    ASSERT_TRUE(wait_for_exit(session));
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
    EXPECT_TRUE(same_modes(before, terminal_modes(session)));
    std::vector<std::string> rows = screen_rows(session);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1], expected::bits_line);
    EXPECT_EQ(rows[2], "screenmem: cannot write the output: Input/output error");
}

// A job of an orphaned process group, in the background of its terminal
// with tostop set: each write fails with EIO, though the terminal has not
// hung up. The reason and status 1, not the quiet end of a hang-up. The
// program's parent dies at once, so the program is reparented to a keeper
// outside the terminal's session, which waits for it and reports.
TEST(OrphanedJob, AWriteThatFailsWithEioSaysWhy)
{
    int master = -1, slave = -1, errors[2], report[2];
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    pid_t keeper = fork();
    if (keeper == 0) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        int done[2];
        if (pipe(done) != 0)
            _exit(2);
        pid_t leader = fork();
        if (leader == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            termios modes{};
            tcgetattr(slave, &modes);
            modes.c_lflag |= TOSTOP;
            tcsetattr(slave, TCSANOW, &modes);
            pid_t parent = fork();
            if (parent == 0) {
                if (fork() == 0) {
                    setpgid(0, 0);
                    dup2(slave, 0);
                    dup2(slave, 1);
                    dup2(errors[1], 2);
                    execl(tested_program, "screenmem", static_cast<char*>(nullptr));
                    _exit(127);
                }
                _exit(0);
            }
            waitpid(parent, nullptr, 0);
            // The session lasts until the program has ended.
            char byte = 0;
            while (read(done[0], &byte, 1) < 0 && errno == EINTR) {}
            _exit(0);
        }
        int status = 0;
        while (wait(&status) == leader) {}
        while (write(done[1], "d", 1) < 0 && errno == EINTR) {}
        waitpid(leader, nullptr, 0);
        _exit(write(report[1], &status, sizeof status) == sizeof status ? 0 : 2);
    }
    close(errors[1]);
    close(report[1]);
    std::string reason;
    char bytes[256];
    for (ssize_t n; (n = read(errors[0], bytes, sizeof bytes)) > 0;)
        reason.append(bytes, static_cast<std::size_t>(n));
    int status = -1;
    EXPECT_EQ(read(report[0], &status, sizeof status), static_cast<ssize_t>(sizeof status));
    int keeper_status = 0;
    waitpid(keeper, &keeper_status, 0);
    for (int fd : {master, slave, errors[0], report[0]})
        close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(reason, "screenmem: cannot write the output: Input/output error\n");
}

} // namespace
