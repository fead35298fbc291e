// Every way out, as a person meets it: the program on a pseudo-terminal,
// a signal sent or the output broken, then the terminal's modes compared
// with those it found and the way it ended.
#include "tests/console/program.hpp"
#include "tests/expected_texts.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string first_prompt = "(2-64)      :";
const std::string bits_line = expected::prompt_bits.substr(1);

bool single_key_modes(const termios& modes)
{
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

struct WaysOut : testing::Test {
    terminal_session session;
    termios before{};

    void start(const launch_options& options = {}, const std::string& ready = first_prompt)
    {
        session = start_on_terminal(options);
        ASSERT_GT(session.pid, 0);
        before = session.modes_before;
        ASSERT_TRUE(wait_for_output(session, ready)) << session.output;
        ASSERT_TRUE(single_key_modes(terminal_modes(session)));
    }
    void expect_killed_by(int signal_number)
    {
        ASSERT_TRUE(wait_for_exit(session)) << "still running";
        ASSERT_TRUE(WIFSIGNALED(session.wait_status)) << session.wait_status;
        EXPECT_EQ(WTERMSIG(session.wait_status), signal_number);
        EXPECT_TRUE(same_modes(before, terminal_modes(session)));
    }
    // Started as a job of a job-control shell, in the foreground.
    void start_as_job()
    {
        launch_options options;
        options.as_job = true;
        start(options);
    }
    // Types the rest of the typical pass and the answer n: the program
    // ends with status 0, the report right and the modes as found.
    void end_typical_pass(const std::string& keys)
    {
        type(session, keys);
        ASSERT_TRUE(wait_for_exit(session));
        EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0) << session.wait_status;
        EXPECT_NE(session.output.find("It takes 153600.000000 byte(s)"), std::string::npos);
        EXPECT_TRUE(same_modes(before, terminal_modes(session)));
    }
    // Starts the program with its standard output on a pipe and returns
    // the pipe's read end, for the test to read or to close.
    int start_writing_to_a_pipe()
    {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0)
            return -1;
        launch_options options;
        options.output_fd = output[1];
        session = start_on_terminal(options);
        close(output[1]);
        before = session.modes_before;
        return output[0];
    }
    void TearDown() override { finish(session); }
};

TEST_F(WaysOut, EndingSignalsRestoreTheModesAndEndByThatSignal)
{
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal_number));
        start();
        type(session, "12");
        ASSERT_TRUE(wait_for_output(session, ":12"));
        kill(session.program, signal_number);
        expect_killed_by(signal_number);
        finish(session);
    }
}

enum class default_action { ends, stops, other };

// What a signal does to a process that leaves it at its default, found by
// trying it on a child: no list of names to fall out of date.
default_action default_action_of(int signal_number)
{
    pid_t child = fork();
    if (child == 0) {
        struct sigaction original = {};
        original.sa_handler = SIG_DFL;
        // The C library keeps some numbers for itself and refuses them.
        if (sigaction(signal_number, &original, nullptr) != 0)
            _exit(2);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal_number);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal_number);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return default_action::stops;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number ? default_action::ends : default_action::other;
}

// A sanitizer keeps its own handlers for the crash signals, and reports
// there instead of dying by them.
bool left_to_a_sanitizer(int signal_number)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__) || defined(SCREENMEM_SANITIZED)
    return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGILL ||
           signal_number == SIGABRT;
#else
    (void)signal_number;
    return false;
#endif
}

TEST_F(WaysOut, EverySignalThatEndsTheProgramRestoresTheModesFirst)
{
    std::vector<int> ending;
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number)
        if (signal_number != SIGKILL && default_action_of(signal_number) == default_action::ends && !left_to_a_sanitizer(signal_number))
            ending.push_back(signal_number);
    // The usual ones, the crash signals and the real-time range are there.
    ASSERT_GE(ending.size(), 40u);
    for (int signal_number : ending) {
        SCOPED_TRACE(testing::Message() << signal_number << " " << strsignal(signal_number));
        start();
        kill(session.program, signal_number);
        expect_killed_by(signal_number);
        finish(session);
    }
}

TEST_F(WaysOut, CtrlCFromTheKeyboardIsAnIgnoredKey)
{
    start();
    type(session, "\x03"
                  "8\x03\r\x1c\x1a\r\r\rn");
    ASSERT_TRUE(wait_for_exit(session));
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0) << session.wait_status;
    EXPECT_NE(session.output.find(":8\r\n"), std::string::npos);
}

TEST_F(WaysOut, StopAndContinueFromOutside)
{
    start_as_job();
    type(session, "8");
    ASSERT_TRUE(wait_for_output(session, ":8"));
    // Twice: the stop is caught again after the first continue.
    for (int round = 0; round < 2; ++round) {
        kill(session.program, SIGTSTP);
        ASSERT_TRUE(wait_for_stop(session));
        EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "stopped in single-key modes";
        kill(session.program, SIGCONT);
        ASSERT_TRUE(wait_for_modes(session, single_key_modes));
    }
    // The next key is the program's again, not echoed by the terminal.
    type(session, "\r");
    ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
    EXPECT_TRUE(single_key_modes(terminal_modes(session)));
    end_typical_pass("16\r640\r480\rn");
}

// SIGCONT ignored at start stays ignored: the stop itself puts the
// single-key modes back once it ends, and writes no line again.
TEST_F(WaysOut, StopAndContinueWithContinueIgnoredAtStart)
{
    launch_options options;
    options.as_job = true;
    options.ignored_signal = SIGCONT;
    start(options);
    EXPECT_TRUE(ignores(session.program, SIGCONT));
    type(session, "8");
    ASSERT_TRUE(wait_for_output(session, ":8"));
    kill(session.program, SIGTSTP);
    ASSERT_TRUE(wait_for_stop(session));
    EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "stopped in single-key modes";
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, single_key_modes));
    EXPECT_TRUE(ignores(session.program, SIGCONT));
    end_typical_pass("\r16\r640\r480\rn");
    EXPECT_EQ(session.output.find(first_prompt), session.output.rfind(first_prompt)) << "a line written again";
}

// How often the program wrote text.
std::size_t count_of(const std::string& output, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

const char* const stop_signals[] = {"SIGTSTP", "SIGTTIN", "SIGTTOU"};
int stop_signal_number(const char* name)
{
    return std::string(name) == "SIGTSTP" ? SIGTSTP : std::string(name) == "SIGTTIN" ? SIGTTIN : SIGTTOU;
}

// Each stop signal from outside, twice: every time the program stops with
// the terminal given back, and takes it again when continued.
TEST_F(WaysOut, EachStopSignalStopsEveryTime)
{
    for (const char* name : stop_signals) {
        SCOPED_TRACE(name);
        start_as_job();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first stop" : "second stop");
            kill(session.program, stop_signal_number(name));
            ASSERT_TRUE(wait_for_stop(session));
            EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "stopped in single-key modes";
            kill(session.program, SIGCONT);
            ASSERT_TRUE(wait_for_modes(session, single_key_modes));
        }
        end_typical_pass("8\r16\r640\r480\rn");
        finish(session);
    }
}

// In the background the terminal's modes are the shell's: a stop that
// comes there, by any stop signal, leaves them as they are.
TEST_F(WaysOut, AStopInTheBackgroundLeavesTheShellsModes)
{
    for (const char* name : stop_signals) {
        SCOPED_TRACE(name);
        start_as_job();
        type(session, "8");
        ASSERT_TRUE(wait_for_output(session, ":8"));
        ASSERT_TRUE(take_terminal_back(session));
        termios shell = before;
        shell.c_cc[VERASE] = '#';
        shell.c_lflag ^= ECHOCTL;
        tcsetattr(session.slave, TCSANOW, &shell);
        kill(session.program, stop_signal_number(name));
        ASSERT_TRUE(wait_for_stop(session));
        EXPECT_TRUE(same_modes(shell, terminal_modes(session))) << "the program's saved modes put on the shell's terminal";
        tcsetattr(session.slave, TCSANOW, &before);
        ASSERT_TRUE(give_terminal_to_job(session));
        kill(session.program, SIGCONT);
        ASSERT_TRUE(wait_for_modes(session, single_key_modes));
        end_typical_pass("\r16\r640\r480\rn");
        finish(session);
    }
}

// Stopped in the background, by a stop signal or by the read of a key
// typed there, then continued in the foreground with the single-key modes
// still on the terminal: the shell wrote meanwhile, so the line is written
// again, and the interrupted read is tried again.
TEST_F(WaysOut, AStopInTheBackgroundWritesTheLineAgainInTheForeground)
{
    for (bool by_reading : {false, true}) {
        SCOPED_TRACE(by_reading ? "a key read in the background" : "SIGTSTP in the background");
        start_as_job();
        type(session, "6");
        ASSERT_TRUE(wait_for_output(session, ":6"));
        ASSERT_TRUE(take_terminal_back(session));
        if (by_reading)
            type(session, "\x7f");
        else
            kill(session.program, SIGTSTP);
        ASSERT_TRUE(wait_for_stop(session));
        ASSERT_TRUE(give_terminal_to_job(session));
        kill(session.program, SIGCONT);
        ASSERT_TRUE(wait_for_output(session, ":6\r\n" + bits_line + "6")) << testing::PrintToString(session.output);
        end_typical_pass(std::string(by_reading ? "" : "\x7f") + "8\r16\r640\r480\rn");
        EXPECT_EQ(count_of(session.output, first_prompt + "6"), 2u);
        EXPECT_NE(session.output.find(first_prompt + "6\b \b8\r\n"), std::string::npos) << session.output;
        finish(session);
    }
}

// One stop and continue write the line again once; a later stray continue
// writes nothing.
TEST_F(WaysOut, AContinueAfterTheFirstWritesNothing)
{
    start_as_job();
    type(session, "8");
    ASSERT_TRUE(wait_for_output(session, ":8"));
    kill(session.program, SIGTSTP);
    ASSERT_TRUE(wait_for_stop(session));
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_output(session, ":8\r\n" + bits_line + "8"));
    std::size_t written = session.output.size();
    kill(session.program, SIGCONT);
    read_for(session, 200);
    EXPECT_EQ(session.output.substr(written), "");
    end_typical_pass("\r16\r640\r480\rn");
}

// Stopped by SIGSTOP, which it cannot see, while a shell changes only the
// input flags: the continue still finds the modes lost, sets them again
// and writes the line again.
TEST_F(WaysOut, AContinueNoticesInputFlagsChangedWhileStopped)
{
    start();
    type(session, "8");
    ASSERT_TRUE(wait_for_output(session, ":8"));
    kill(session.program, SIGSTOP);
    ASSERT_TRUE(wait_for_stop(session));
    termios changed = terminal_modes(session);
    changed.c_iflag |= ICRNL | IXON;
    tcsetattr(session.slave, TCSANOW, &changed);
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, [](const termios& modes) { return (modes.c_iflag & (ICRNL | IXON)) == 0; }));
    ASSERT_TRUE(wait_for_output(session, ":8\r\n" + bits_line + "8"));
    type(session, "\r");
    ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
}

TEST_F(WaysOut, AfterAStopAndAContinueTheLineIsWrittenAgain)
{
    const std::string x_prompt = "Number of pixels in x-axis       (1-65535)   :";
    for (int stop_signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(stop_signal));
        start_as_job();
        type(session, "8\r16\r64");
        ASSERT_TRUE(wait_for_output(session, x_prompt + "64"));
        kill(session.program, stop_signal);
        ASSERT_TRUE(wait_for_stop(session));
        EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "stopped in single-key modes";
        // What a shell writes on the terminal meanwhile; the terminal turns
        // each newline into CR LF.
        const std::string shell_text = "\n[1]+  Stopped                 screenmem\n$ fg\nscreenmem\n";
        ASSERT_EQ(write(session.slave, shell_text.data(), shell_text.size()), static_cast<ssize_t>(shell_text.size()));
        kill(session.program, SIGCONT);
        ASSERT_TRUE(wait_for_output(session, "screenmem\r\n\r\n" + x_prompt + "64"));
        type(session, "\x7f"
                      "3\r480\rn");
        ASSERT_TRUE(wait_for_exit(session));
        EXPECT_EQ(WEXITSTATUS(session.wait_status), 0);
        std::vector<std::string> rows = screen_rows(session);
        ASSERT_GE(rows.size(), 9u);
        // The line reads as Enter took it, and the report is for 63 pixels.
        std::vector<std::string> tail(rows.end() - 9, rows.end());
        EXPECT_EQ(tail[0], "screenmem");
        EXPECT_EQ(tail[1], "");
        EXPECT_EQ(tail[2], x_prompt + "63");
        EXPECT_EQ(tail[4], "It takes 15120.000000 byte(s) to one screen.");
        EXPECT_TRUE(same_modes(before, terminal_modes(session)));
        finish(session);
    }
}

TEST_F(WaysOut, AStrayContinueWritesNothing)
{
    start();
    type(session, "12");
    ASSERT_TRUE(wait_for_output(session, ":12"));
    kill(session.program, SIGCONT);
    type(session, "\r");
    ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
    EXPECT_EQ(session.output.substr(session.output.find(":12")), ":12\r\nMax. number of colors in a pixel (2-33554432):");
}

TEST_F(WaysOut, ContinueAfterAStopItCouldNotSeePutsTheModesBack)
{
    start();
    kill(session.program, SIGSTOP);
    ASSERT_TRUE(wait_for_stop(session));
    // What a shell does when one of its jobs stops.
    tcsetattr(session.slave, TCSANOW, &before);
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, single_key_modes));
    type(session, "8\r");
    ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
    EXPECT_TRUE(single_key_modes(terminal_modes(session)));
    // The prompt written again on a line of its own, and the key echoed by
    // the program alone: no extra line from the terminal's echo.
    std::vector<std::string> rows = screen_rows(session);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], "Number of bits in a word         (2-64)      :");
    EXPECT_EQ(rows[2], "Number of bits in a word         (2-64)      :8");
    EXPECT_EQ(rows[3], "Max. number of colors in a pixel (2-33554432):");
}

// A way out that is no signal, taken in the background: with SIGTTIN
// ignored, a key read there is the end of the input. The program puts the
// modes back on its way out, and never stops on the way for SIGTTOU.
TEST_F(WaysOut, EndingInTheBackgroundNeverStops)
{
    launch_options options;
    options.as_job = true;
    options.ignored_signal = SIGTTIN;
    start(options);
    ASSERT_TRUE(take_terminal_back(session));
    type(session, "8");
    ASSERT_TRUE(wait_for_exit(session)) << "still running, or stopped";
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
    EXPECT_TRUE(same_modes(before, terminal_modes(session)));
}

// A resize, and every other signal whose default is to be ignored, or a
// continue with no stop before it: the program goes on, writes nothing and
// keeps its modes.
TEST_F(WaysOut, SignalsIgnoredByDefaultChangeNothing)
{
    for (int signal_number : {SIGWINCH, SIGCHLD, SIGURG, SIGCONT}) {
        SCOPED_TRACE(strsignal(signal_number));
        start();
        type(session, "8");
        ASSERT_TRUE(wait_for_output(session, ":8"));
        kill(session.program, signal_number);
        read_for(session, 100);
        EXPECT_TRUE(single_key_modes(terminal_modes(session)));
        type(session, "\r");
        ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
        EXPECT_EQ(session.output.substr(session.output.find(":8")), ":8\r\nMax. number of colors in a pixel (2-33554432):");
        end_typical_pass("16\r640\r480\rn");
        finish(session);
    }
}

// While one handler puts the modes back, every other signal waits: each
// handler the program installs holds every signal that can be held.
TEST_F(WaysOut, EveryHandlerHoldsEveryOtherSignal)
{
    if (system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    char trace[] = "/tmp/screenmem-sigaction-XXXXXX";
    int trace_fd = mkstemp(trace);
    ASSERT_GE(trace_fd, 0);
    close(trace_fd);
    launch_options options;
    options.signal_actions_file = trace;
    start(options);
    type(session, "\r\r\r\rn");
    ASSERT_TRUE(wait_for_exit(session));
    std::ifstream actions(trace);
    std::remove(trace);
    std::size_t handlers = 0;
    for (std::string line; std::getline(actions, line);) {
        // A handler of the program's own; a sanitizer's take siginfo.
        if (line.find("{sa_handler=0x") == std::string::npos || line.find("SA_SIGINFO") != std::string::npos)
            continue;
        ++handlers;
        std::size_t mask = line.find("sa_mask=");
        ASSERT_NE(mask, std::string::npos) << line;
        std::string held = line.substr(mask + 8, line.find(']', mask) + 1 - mask - 8);
        EXPECT_TRUE(held.rfind("~[", 0) == 0) << line;
        std::istringstream unheld(held.substr(2, held.size() - 3));
        for (std::string name; unheld >> name;)
            EXPECT_TRUE(name == "KILL" || name == "STOP" || name == "RTMIN" || name == "RT_1") << line;
    }
    EXPECT_GE(handlers, 40u);
}

TEST_F(WaysOut, ABackgroundJobSentAnEndingSignalEndsInsteadOfStopping)
{
    start_as_job();
    ASSERT_TRUE(take_terminal_back(session));
    kill(session.program, SIGTERM);
    expect_killed_by(SIGTERM);
}

// bg: continued in the background, the program leaves the shell's modes
// alone and waits; fg brings it back whole.
TEST_F(WaysOut, ContinuedInTheBackgroundItLeavesTheModesAlone)
{
    start_as_job();
    type(session, "8");
    ASSERT_TRUE(wait_for_output(session, ":8"));
    kill(session.program, SIGTSTP);
    ASSERT_TRUE(wait_for_stop(session));
    ASSERT_TRUE(take_terminal_back(session));
    kill(session.program, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "single-key modes put on the shell's terminal";
    ASSERT_TRUE(give_terminal_to_job(session));
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, single_key_modes));
    end_typical_pass("\r16\r640\r480\rn");
}

// screenmem &, keys typed while it waits for the terminal, then fg: those
// keys were the terminal's, echoed and line-edited by it, and go.
TEST_F(WaysOut, KeysTypedWhileStartedInTheBackgroundAreDropped)
{
    launch_options options;
    options.as_job = true;
    options.in_background = true;
    session = start_on_terminal(options);
    before = session.modes_before;
    ASSERT_TRUE(wait_for_stop(session));
    type(session, "5\r");
    ASSERT_TRUE(wait_for_output(session, "5"));
    ASSERT_TRUE(give_terminal_to_job(session));
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_output(session, first_prompt));
    end_typical_pass("8\r16\r640\r480\rn");
    EXPECT_NE(session.output.find(first_prompt + "8\r\n"), std::string::npos) << session.output;
    // Nothing was on the screen to write again.
    EXPECT_EQ(count_of(session.output, first_prompt), 1u) << session.output;
}

// A signal that interrupts a write that is waiting for room in the pipe
// is not a failed write: every byte still comes out.
TEST_F(WaysOut, AnInterruptedWriteCarriesOn)
{
    int output = start_writing_to_a_pipe();
    ASSERT_GE(output, 0);
    // The keys go in once the program has the terminal in single-key modes.
    std::string written;
    char bytes[65536];
    while (written.find(first_prompt) == std::string::npos) {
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
TEST_F(WaysOut, ANonBlockingTerminalIsWaitedFor)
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

TEST_F(WaysOut, ClosedTerminalEndsAtOnce)
{
    start();
    close(session.master);
    session.master = -1;
    ASSERT_TRUE(wait_for_exit(session)) << "still running";
    EXPECT_TRUE(WIFSIGNALED(session.wait_status) && WTERMSIG(session.wait_status) == SIGHUP) << session.wait_status;
}

TEST_F(WaysOut, ClosedTerminalWithHangupIgnoredIsTheEndOfInput)
{
    launch_options options;
    options.hangup_ignored = true;
    start(options);
    close(session.master);
    session.master = -1;
    ASSERT_TRUE(wait_for_exit(session)) << "still running";
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
}

TEST_F(WaysOut, BrokenPipeRestoresTheModesThenEndsBySigpipe)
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

TEST_F(WaysOut, FailedWriteRestoresTheModesAndSaysWhy)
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
