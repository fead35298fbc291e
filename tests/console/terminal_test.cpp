#include "tests/console/program.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

const std::string first_prompt = "(2-64)      :";

const std::vector<std::string> typical_screen = {
    "",
    "Number of bits in a word         (2-64)      :8",
    "Max. number of colors in a pixel (2-33554432):16",
    "Number of pixels in x-axis       (1-65535)   :640",
    "Number of pixels in y-axis       (1-65535)   :480",
    "It takes 153600.000000 byte(s) to one screen.",
    "Or          150.000000 kilobytes.",
    "Or            0.146484 megabytes.",
    "Or            0.000143 gigabytes.",
    "Do you wish to repeat it again?n",
};

struct TerminalTest : testing::Test {
    terminal_session session;
    termios before{};

    void start(const std::string& typed_before_start = "")
    {
        session = start_on_terminal({typed_before_start});
        ASSERT_GT(session.pid, 0);
        before = session.modes_before;
        ASSERT_TRUE(wait_for_output(session, first_prompt)) << session.output;
    }
    // The program ended by itself with status, and left the modes as found.
    void expect_exit(int status)
    {
        ASSERT_TRUE(wait_for_exit(session)) << session.output;
        ASSERT_TRUE(WIFEXITED(session.wait_status)) << session.wait_status;
        EXPECT_EQ(WEXITSTATUS(session.wait_status), status);
        EXPECT_TRUE(same_modes(before, terminal_modes(session)));
    }
    void TearDown() override { finish(session); }
};

TEST_F(TerminalTest, TypicalPassShowsTheReportAndEndsOnNo)
{
    start();
    type(session, "8\r16\r640\r480\rn");
    expect_exit(0);
    EXPECT_EQ(screen_rows(session), typical_screen);
    // The cursor stays right behind the answer.
    EXPECT_EQ(cursor(session), std::make_pair(9, 32));
}

TEST_F(TerminalTest, SingleKeyModesWhileTheDialogueRuns)
{
    start();
    termios during = terminal_modes(session);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT), 0u);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_cc[VMIN], 1);
    EXPECT_EQ(during.c_cc[VTIME], 0);
    EXPECT_NE(during.c_oflag & OPOST, 0u);
    type(session, "\r\r\r\rN");
    expect_exit(0);
}

TEST_F(TerminalTest, KeysAsATerminalSendsThem)
{
    start();
    // Backspace is 127; arrows and a UTF-8 letter are ignored byte by byte;
    // Delete's ESC [ 3 ~ enters a 3; Ctrl-C, Ctrl-Z, Ctrl-S are keys.
    type(session, "9\x7f"
                  "8\x1b[D\r");
    type(session, "\x03\x1a\x13"
                  "1\xc3\xa9"
                  "6\x1b[A\r");
    type(session, "6\x1b[3~\x7f"
                  "40\r");
    type(session, "48\x08"
                  "80\r");
    // At the question the rejected keys, the Ctrl-C and each byte of the
    // letter, are echoed and erased again.
    type(session, "x\x03\xc3\xa9\x1b[Bn");
    expect_exit(0);
    EXPECT_EQ(screen_rows(session), typical_screen);
}

TEST_F(TerminalTest, KeysTypedBeforeTheStartAreDropped)
{
    start("5\r");
    type(session, "8\r16\r640\r480\rn");
    expect_exit(0);
    std::vector<std::string> rows = screen_rows(session);
    // The terminal itself echoed the early keys before the program ran.
    ASSERT_GE(rows.size(), typical_screen.size());
    std::vector<std::string> tail(rows.end() - static_cast<long>(typical_screen.size()) + 1, rows.end());
    EXPECT_EQ(tail, std::vector<std::string>(typical_screen.begin() + 1, typical_screen.end()));
}

TEST_F(TerminalTest, YesRepeatsAndEnterAfterItEntersZero)
{
    start();
    type(session, "8\r16\r640\r480\ry\r2\r1\r1\rn");
    expect_exit(0);
    std::vector<std::string> rows = screen_rows(session);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[9], "Do you wish to repeat it again?y");
    EXPECT_EQ(rows[10], "Number of bits in a word         (2-64)      :");
    EXPECT_EQ(rows[11], "Max. number of colors in a pixel (2-33554432):2");
    EXPECT_EQ(rows[14], "No screen size: a word needs at least 1 bit and a pixel at least 2 colors.");
    EXPECT_EQ(rows[15], "Do you wish to repeat it again?n");
}

} // namespace
