// Output that fails or must wait: an interrupted write, a non-blocking
// terminal, a broken pipe, a full disk.
#include "tests/console/program_on_terminal.hpp"

#include <chrono>
#include <csignal>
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

TEST_F(OutputFailures, BrokenPipeRestoresTheModesThenEndsBySigpipe)
{
    // screenmem | head -c 20, with the keys from the terminal.
    int output = start_writing_to_a_pipe();
    ASSERT_GE(output, 0);
    char head[20];
    ASSERT_EQ(read(output, head, sizeof head), static_cast<ssize_t>(sizeof head));
    close(output);
    type(session, "8\r16\r");
    expect_killed_by(SIGPIPE);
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

} // namespace
