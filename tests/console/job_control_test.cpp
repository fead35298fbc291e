// Job control: stops from outside and from the background give the
// terminal back, continues take it again and write the line again once,
// and the background leaves the shell's modes alone.
#include "tests/console/program_on_terminal.hpp"
#include "tests/support/process_probe.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>

namespace {

class JobControl : public ProgramOnTerminal {
  protected:
    // SIGSTOP, the shell's modes put back as a shell does, SIGCONT: the
    // single-key modes again and the prompt written again.
    void continue_after_sigstop(const launch_options& options);
    // Types 8 at the first prompt and stops the program with signal_number;
    // true once it is stopped.
    bool type_8_and_stop(int signal_number)
    {
        type(session, "8");
        return wait_for_output(session, ":8") && kill(session.program, signal_number) == 0 && wait_for_stop(session);
    }
};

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

TEST_F(JobControl, StopAndContinueFromOutside)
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

// A storm of stops, each sent right after a continue, while setting the
// modes takes a millisecond longer than it should (a preloaded tcsetattr
// waits after it has set them): a stop that lands while the program takes
// the terminal back must still find it given back when the program stops.
TEST_F(JobControl, AStopRightAfterAContinueFindsTheTerminalGivenBack)
{
    launch_options options;
    options.as_job = true;
    options.preload = SCREENMEM_SLOW_TCSETATTR;
    start(options);
    type(session, "8");
    ASSERT_TRUE(wait_for_output(session, ":8"));
    kill(session.program, SIGTSTP);
    ASSERT_TRUE(wait_for_stop(session));
    // The delays sweep the time it takes the program to come back from
    // its stop and set the modes, so that some stops land inside it.
    constexpr int rounds = 300;
    int stopped_raw = 0;
    for (int round = 0; round < rounds; ++round) {
        kill(session.program, SIGCONT);
        std::this_thread::sleep_for(std::chrono::microseconds(round % 30 * 50));
        kill(session.program, SIGTSTP);
        ASSERT_TRUE(wait_for_stop(session)) << "round " << round;
        if (!same_modes(before, terminal_modes(session)))
            ++stopped_raw;
    }
    EXPECT_EQ(stopped_raw, 0) << "of " << rounds << " stops, these found the terminal in the program's modes";
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, single_key_modes));
    end_typical_pass("\r16\r640\r480\rn");
}

// Each stop signal from outside, twice: every time the program stops with
// the terminal given back, and takes it again when continued.
TEST_F(JobControl, EachStopSignalStopsEveryTime)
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

// SIGCONT ignored at start stays ignored: the stop itself puts the
// single-key modes back once it ends, and writes no line again.
TEST_F(JobControl, StopAndContinueWithContinueIgnoredAtStart)
{
    start_as_job(SIGCONT);
    EXPECT_TRUE(ignores(session.program, SIGCONT));
    ASSERT_TRUE(type_8_and_stop(SIGTSTP));
    EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "stopped in single-key modes";
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, single_key_modes));
    EXPECT_TRUE(ignores(session.program, SIGCONT));
    end_typical_pass("\r16\r640\r480\rn");
    EXPECT_EQ(session.output.find(expected::bits_line), session.output.rfind(expected::bits_line)) << "a line written again";
}

// In the background the terminal's modes are the shell's: a stop that
// comes there, by any stop signal, leaves them as they are.
TEST_F(JobControl, AStopInTheBackgroundLeavesTheShellsModes)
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
TEST_F(JobControl, AStopInTheBackgroundWritesTheLineAgainInTheForeground)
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
        ASSERT_TRUE(wait_for_output(session, ":6\r\n" + expected::bits_line + "6")) << testing::PrintToString(session.output);
        end_typical_pass(std::string(by_reading ? "" : "\x7f") + "8\r16\r640\r480\rn");
        EXPECT_EQ(count_of(session.output, expected::bits_line + "6"), 2u);
        EXPECT_NE(session.output.find(expected::bits_line + "6\b \b8\r\n"), std::string::npos) << session.output;
        finish(session);
    }
}

TEST_F(JobControl, AfterAStopAndAContinueTheLineIsWrittenAgain)
{
    const std::string x_prompt = expected::prompt_width.substr(1);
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

// One stop and continue write the line again once; a later stray continue
// writes nothing.
TEST_F(JobControl, AContinueAfterTheFirstWritesNothing)
{
    start_as_job();
    ASSERT_TRUE(type_8_and_stop(SIGTSTP));
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_output(session, ":8\r\n" + expected::bits_line + "8"));
    std::size_t written = session.output.size();
    kill(session.program, SIGCONT);
    read_for(session, 200);
    EXPECT_EQ(session.output.substr(written), "");
    end_typical_pass("\r16\r640\r480\rn");
}

TEST_F(JobControl, AStrayContinueWritesNothing)
{
    start();
    type(session, "12");
    ASSERT_TRUE(wait_for_output(session, ":12"));
    kill(session.program, SIGCONT);
    type(session, "\r");
    ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
    EXPECT_EQ(session.output.substr(session.output.find(":12")), ":12\r\nMax. number of colors in a pixel (2-33554432):");
}

// Stopped by SIGSTOP, which it cannot see, while a shell changes only the
// input flags: the continue still finds the modes lost, sets them again
// and writes the line again.
TEST_F(JobControl, AContinueNoticesInputFlagsChangedWhileStopped)
{
    start();
    ASSERT_TRUE(type_8_and_stop(SIGSTOP));
    termios changed = terminal_modes(session);
    changed.c_iflag |= ICRNL | IXON;
    tcsetattr(session.slave, TCSANOW, &changed);
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, [](const termios& modes) { return (modes.c_iflag & (ICRNL | IXON)) == 0; }));
    ASSERT_TRUE(wait_for_output(session, ":8\r\n" + expected::bits_line + "8"));
    type(session, "\r");
    ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
}

// Also with SIGCONT blocked in the mask the program inherits: the wait
// for a key still lets it in.
TEST_F(JobControl, ContinueAfterAStopItCouldNotSeePutsTheModesBack)
{
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "SIGCONT blocked at start" : "SIGCONT at its default");
        launch_options options;
        options.blocked_signal = blocked ? SIGCONT : 0;
        continue_after_sigstop(options);
        finish(session);
    }
}

void JobControl::continue_after_sigstop(const launch_options& options)
{
    start(options);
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
    EXPECT_EQ(rows[1], expected::bits_line);
    EXPECT_EQ(rows[2], expected::bits_line + "8");
    EXPECT_EQ(rows[3], expected::prompt_colors.substr(1));
}

// bg: continued in the background, the program leaves the shell's modes
// alone and waits; fg brings it back whole.
TEST_F(JobControl, ContinuedInTheBackgroundItLeavesTheModesAlone)
{
    start_as_job();
    ASSERT_TRUE(type_8_and_stop(SIGTSTP));
    ASSERT_TRUE(take_terminal_back(session));
    kill(session.program, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(same_modes(before, terminal_modes(session))) << "single-key modes put on the shell's terminal";
    ASSERT_TRUE(give_terminal_to_job(session));
    kill(session.program, SIGCONT);
    ASSERT_TRUE(wait_for_modes(session, single_key_modes));
    // Back in the foreground the line is written again, once; a stray
    // continue after that writes nothing.
    ASSERT_TRUE(wait_for_output(session, ":8\r\n" + expected::bits_line + "8"));
    read_for(session, 100);
    std::size_t written = session.output.size();
    kill(session.program, SIGCONT);
    read_for(session, 200);
    EXPECT_EQ(session.output.substr(written), "");
    end_typical_pass("\r16\r640\r480\rn");
    EXPECT_EQ(count_of(session.output, expected::bits_line + "8"), 2u) << session.output;
}

// In the background with SIGTTIN and SIGTTOU ignored, a read of the
// terminal fails with EIO instead of stopping the program: that is the end
// of the input, as a hang-up is. No message, the closing newline and
// status 1, and the modes as found.
TEST_F(JobControl, AReadThatFailsWithEioIsTheEndOfTheInput)
{
    launch_options options;
    options.as_job = true;
    options.ignored_signal = SIGTTIN;
    options.also_ignored_signal = SIGTTOU;
    start(options);
    type(session, "8");
    ASSERT_TRUE(wait_for_output(session, ":8"));
    ASSERT_TRUE(take_terminal_back(session));
    // A key wakes the wait; its read in the background fails.
    type(session, "1");
    ASSERT_TRUE(wait_for_exit(session)) << "still running";
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1) << session.wait_status;
    EXPECT_EQ(session.output, "\r\n" + expected::bits_line + "8\r\n") << testing::PrintToString(session.output);
    EXPECT_TRUE(same_modes(before, terminal_modes(session)));
}

// A continue that lands after the program's last look for a line to
// write again and before its wait for a key: held there by a preloaded
// pselect, not by timing. After a stop the program saw (SIGTSTP), with a
// key typed before the wait and with none, and after one it could not see
// (SIGSTOP, the shell's modes put back), the line is written again at
// once: with no key typed, within a second.
TEST_F(JobControl, AContinueJustBeforeTheWaitIsNotLost)
{
    const struct {
        int stop_signal;
        bool key_before_the_wait;
    } cases[] = {{SIGTSTP, true}, {SIGTSTP, false}, {SIGSTOP, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.stop_signal) << (c.key_before_the_wait ? ", a key typed before the wait" : ""));
        int held[2], go[2];
        ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
        // The program's ends, open across its exec.
        fcntl(held[1], F_SETFD, 0);
        fcntl(go[0], F_SETFD, 0);
        const std::string setting = "SCREENMEM_HOLD_PSELECT=" + std::to_string(held[1]) + "," + std::to_string(go[0]);
        launch_options options;
        options.as_job = true;
        options.preload = SCREENMEM_HELD_PSELECT;
        options.preload_setting = setting.c_str();
        session = start_on_terminal(options);
        before = session.modes_before;
        close(held[1]);
        close(go[0]);
        pollfd holding{held[0], POLLIN, 0};
        ASSERT_EQ(poll(&holding, 1, 10000), 1) << "never held at its wait";
        char byte = 0;
        ASSERT_EQ(read(held[0], &byte, 1), 1);
        ASSERT_TRUE(wait_for_output(session, expected::bits_line));
        kill(session.program, c.stop_signal);
        ASSERT_TRUE(wait_for_stop(session));
        if (c.stop_signal == SIGSTOP)
            tcsetattr(session.slave, TCSANOW, &before);
        kill(session.program, SIGCONT);
        if (c.stop_signal == SIGTSTP)
            ASSERT_TRUE(wait_for_modes(session, single_key_modes));
        if (c.key_before_the_wait)
            type(session, "8");
        ASSERT_EQ(write(go[1], "g", 1), 1);
        const std::string line_again = "\r\n" + expected::bits_line + "\r\n" + expected::bits_line;
        if (!c.key_before_the_wait) {
            read_for(session, 1000);
            EXPECT_EQ(session.output, line_again) << "no key typed for a second: " << testing::PrintToString(session.output);
            ASSERT_TRUE(wait_for_modes(session, single_key_modes));
            type(session, "8");
        }
        ASSERT_TRUE(wait_for_output(session, ":8"));
        read_for(session, 100);
        EXPECT_EQ(session.output, line_again + "8") << testing::PrintToString(session.output);
        end_typical_pass("\r16\r640\r480\rn");
        close(held[0]);
        close(go[1]);
        finish(session);
    }
}

// Setting the modes stretched to 200 ms, so that each signal lands while
// the program sets them. A continue sent right after a stop, while the
// program gives the terminal back: the program does not stay stopped. A
// second stop while it takes the terminal back after a continue: once
// continued again, the line comes back with its 8.
TEST_F(JobControl, SignalsWhileTheModesAreBeingSet)
{
    launch_options options;
    options.as_job = true;
    options.preload = SCREENMEM_SLOW_TCSETATTR;
    options.preload_setting = "SCREENMEM_TCSETATTR_PAUSE_MS=200";
    const auto meanwhile = std::chrono::milliseconds(50);
    {
        SCOPED_TRACE("a continue right after a stop");
        start(options);
        type(session, "8");
        ASSERT_TRUE(wait_for_output(session, ":8"));
        kill(session.program, SIGTSTP);
        std::this_thread::sleep_for(meanwhile);
        kill(session.program, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_NE(process_state(session.program), 'T') << "stayed stopped";
        kill(session.program, SIGCONT);
        ASSERT_TRUE(wait_for_modes(session, single_key_modes));
        end_typical_pass("\r16\r640\r480\rn");
        finish(session);
    }
    {
        SCOPED_TRACE("a second stop right after a continue");
        start(options);
        ASSERT_TRUE(type_8_and_stop(SIGTSTP));
        kill(session.program, SIGCONT);
        std::this_thread::sleep_for(meanwhile);
        kill(session.program, SIGTSTP);
        ASSERT_TRUE(wait_for_stop(session));
        kill(session.program, SIGCONT);
        ASSERT_TRUE(wait_for_output(session, ":8\r\n" + expected::bits_line + "8")) << testing::PrintToString(session.output);
        end_typical_pass("\r16\r640\r480\rn");
    }
}

// Stopped, the terminal given to another job that sets modes of its own
// (as a full-screen editor does), then continued in the background and
// ended there by a signal: the other job's modes stay.
TEST_F(JobControl, AnEndInTheBackgroundLeavesTheForegroundJobsModes)
{
    for (int signal_number : {SIGTERM, SIGHUP, SIGUSR1, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal_number));
        start_as_job();
        ASSERT_TRUE(type_8_and_stop(SIGTSTP));
        ASSERT_TRUE(take_terminal_back(session));
        termios editor = before;
        cfmakeraw(&editor);
        ASSERT_EQ(tcsetattr(session.slave, TCSANOW, &editor), 0);
        kill(session.program, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(session.program, signal_number);
        ASSERT_TRUE(wait_for_exit(session)) << "still running";
        EXPECT_TRUE(WIFSIGNALED(session.wait_status) && WTERMSIG(session.wait_status) == signal_number) << session.wait_status;
        EXPECT_TRUE(same_modes(editor, terminal_modes(session))) << "the other job's modes replaced";
        finish(session);
    }
}

// screenmem &, keys typed while it waits for the terminal, then fg: those
// keys were the terminal's, echoed and line-edited by it, and go.
TEST_F(JobControl, KeysTypedWhileStartedInTheBackgroundAreDropped)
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
    ASSERT_TRUE(wait_for_output(session, expected::bits_line));
    end_typical_pass("8\r16\r640\r480\rn");
    EXPECT_NE(session.output.find(expected::bits_line + "8\r\n"), std::string::npos) << session.output;
    // Nothing was on the screen to write again.
    EXPECT_EQ(count_of(session.output, expected::bits_line), 1u) << session.output;
}

} // namespace
