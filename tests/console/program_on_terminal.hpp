// The program on a pseudo-terminal, for the tests of its ways out: started
// directly or as a job, ended by a signal or by its dialogue, and the
// terminal's modes compared with those it found.
#pragma once

#include "tests/support/expected_texts.hpp"
#include "tests/support/job_shell.hpp"
#include "tests/support/terminal_session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline bool single_key_modes(const termios& modes)
{
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

class ProgramOnTerminal : public testing::Test {
  protected:
    terminal_session session;
    termios before{};

    void start(const launch_options& options = {}, const std::string& ready = expected::bits_line)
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
    // Started as a job of a job-control shell, in the foreground, with
    // ignored_signal ignored at start (0: none).
    void start_as_job(int ignored_signal = 0)
    {
        launch_options options;
        options.as_job = true;
        options.ignored_signal = ignored_signal;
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
    int start_writing_to_a_pipe(launch_options options = {})
    {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0)
            return -1;
        options.output_fd = output[1];
        session = start_on_terminal(options);
        close(output[1]);
        before = session.modes_before;
        return output[0];
    }
    void TearDown() override { finish(session); }
};
