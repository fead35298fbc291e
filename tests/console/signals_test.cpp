// The signal policy: every ending signal puts the modes back and ends the
// program by itself, each handler holds every other signal, the signals
// ignored by default change nothing, and a closed terminal ends it.
#include "tests/console/program_on_terminal.hpp"
#include "tests/support/process_probe.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <vector>

namespace {

class Signals : public ProgramOnTerminal {};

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

TEST_F(Signals, EndingSignalsRestoreTheModesAndEndByThatSignal)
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

// The stack runs out as the program reads a key (a preloaded read uses
// it up): the handler still runs, on a stack of its own, puts the
// modes back, and the program ends by SIGSEGV.
TEST_F(Signals, AStackThatRunsOutStillRestoresTheModes)
{
    // A sanitizer leaves SIGSEGV to the program here, as when it is not
    // there.
    if (left_to_a_sanitizer(SIGSEGV)) {
        setenv("ASAN_OPTIONS", "handle_segv=0", 1);
        setenv("UBSAN_OPTIONS", "handle_segv=0", 1);
    }
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    launch_options options;
    options.preload = SCREENMEM_FAULTY_CALLS;
    options.preload_setting = "SCREENMEM_FAULT=stack-runs-out";
    start(options);
    unsetenv("ASAN_OPTIONS");
    unsetenv("UBSAN_OPTIONS");
    type(session, "8");
    expect_killed_by(SIGSEGV);
}

TEST_F(Signals, EverySignalThatEndsTheProgramRestoresTheModesFirst)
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

// While one handler puts the modes back, every other signal waits: each
// handler the program installs holds every signal that can be held.
TEST_F(Signals, EveryHandlerHoldsEveryOtherSignal)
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

// A resize, and every other signal whose default is to be ignored, or a
// continue with no stop before it: the program goes on, writes nothing and
// keeps its modes.
TEST_F(Signals, SignalsIgnoredByDefaultChangeNothing)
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

TEST_F(Signals, ABackgroundJobSentAnEndingSignalEndsInsteadOfStopping)
{
    start_as_job();
    ASSERT_TRUE(take_terminal_back(session));
    kill(session.program, SIGTERM);
    expect_killed_by(SIGTERM);
}

// A way out that is no signal, taken in the background: with SIGTTIN
// ignored, a key read there is the end of the input. The program puts the
// modes back on its way out, and never stops on the way for SIGTTOU.
TEST_F(Signals, EndingInTheBackgroundNeverStops)
{
    start_as_job(SIGTTIN);
    ASSERT_TRUE(take_terminal_back(session));
    type(session, "8");
    ASSERT_TRUE(wait_for_exit(session)) << "still running, or stopped";
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
    EXPECT_TRUE(same_modes(before, terminal_modes(session)));
}

TEST_F(Signals, ClosedTerminalEndsAtOnce)
{
    start();
    close(session.master);
    session.master = -1;
    ASSERT_TRUE(wait_for_exit(session)) << "still running";
    EXPECT_TRUE(WIFSIGNALED(session.wait_status) && WTERMSIG(session.wait_status) == SIGHUP) << session.wait_status;
}

// With SIGHUP ignored, as nohup starts a program, a terminal that goes
// away is the end of the input wherever it comes: status 1 and nothing on
// standard error, although the closing newline has nowhere to go.
TEST_F(Signals, ClosedTerminalWithHangupIgnoredIsTheEndOfInput)
{
    const struct {
        const char* when;
        std::string keys;
        std::string shown;
    } moments[] = {
        {"at the first prompt", "", expected::bits_line},
        {"in an entry", "6", expected::bits_line + "6"},
        {"after a pass", "8\r16\r640\r480\ry", expected::question + "y\r\n" + expected::bits_line},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.when);
        FILE* errors = tmpfile();
        ASSERT_NE(errors, nullptr);
        launch_options options;
        options.hangup_ignored = true;
        options.error_fd = fileno(errors);
        start(options);
        type(session, moment.keys);
        ASSERT_TRUE(wait_for_output(session, moment.shown)) << session.output;
        close(session.master);
        session.master = -1;
        ASSERT_TRUE(wait_for_exit(session)) << "still running";
        EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
        std::rewind(errors);
        std::string said;
        for (int c; (c = std::fgetc(errors)) != EOF;)
            said += static_cast<char>(c);
        std::fclose(errors);
        EXPECT_EQ(said, "");
        finish(session);
    }
}

} // namespace
