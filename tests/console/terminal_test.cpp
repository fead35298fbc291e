#include "console/escape_sequences.hpp"
#include "tests/support/expected_texts.hpp"
#include "tests/support/piped_run.hpp"
#include "tests/support/terminal_session.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace {

using expected::typical_screen;

struct TerminalTest : testing::Test {
    terminal_session session;
    termios before{};

    void start(const std::string& typed_before_start = "", void (*set_modes_before)(termios&) = nullptr)
    {
        launch_options options;
        options.typed_before_start = typed_before_start;
        options.set_modes_before = set_modes_before;
        session = start_on_terminal(options);
        ASSERT_GT(session.pid, 0);
        before = session.modes_before;
        ASSERT_TRUE(wait_for_output(session, expected::bits_line)) << session.output;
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

// A terminal with every input flag set that single keys must not have, and
// seven-bit characters.
void with_line_flags(termios& modes)
{
    modes.c_iflag |= BRKINT | INLCR | IGNCR | ISTRIP | INPCK | IXON | ICRNL;
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7;
}

TEST_F(TerminalTest, CtrlCFromTheKeyboardIsAnIgnoredKey)
{
    start();
    type(session, "\x03"
                  "8\x03\r\x1c\x1a\r\r\rn");
    expect_exit(0);
    EXPECT_NE(session.output.find(":8\r\n"), std::string::npos);
}

TEST_F(TerminalTest, SingleKeyModesWhileTheDialogueRuns)
{
    start("", with_line_flags);
    ASSERT_NE(before.c_iflag & (BRKINT | INLCR | IGNCR | ISTRIP | INPCK), 0u);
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

// A terminal whose output processing is off, or maps other codes, still
// draws the typical screen: the program's modes act as a teletype, and the
// terminal's own come back afterwards.
TEST_F(TerminalTest, OutputActsAsATeletypeWhateverTheTerminalHad)
{
    struct output_case {
        const char* name;
        void (*set)(termios&);
    };
    const output_case cases[] = {
        {"-opost", [](termios& modes) { modes.c_oflag &= ~static_cast<tcflag_t>(OPOST); }},
        {"-onlcr", [](termios& modes) { modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR); }},
        {"-opost olcuc ocrnl onlret onocr",
         [](termios& modes) { modes.c_oflag = (modes.c_oflag & ~static_cast<tcflag_t>(OPOST)) | OLCUC | OCRNL | ONLRET | ONOCR; }},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.name);
        start("", c.set);
        type(session, "8\r16\r640\r480\rn");
        expect_exit(0);
        EXPECT_EQ(screen_rows(session), typical_screen);
        finish(session);
    }
}

TEST_F(TerminalTest, KeysAsATerminalSendsThem)
{
    start();
    // Backspace is 127; arrows, Delete (ESC [ 3 ~) and a UTF-8 letter enter
    // nothing; Ctrl-C, Ctrl-Z, Ctrl-S are keys.
    // LF (Ctrl-J) and Tab are keys that enter nothing.
    type(session, "9\x7f"
                  "8\n\t\x1b[D\r");
    type(session, "\x03\x1a\x13"
                  "1\xc3\xa9"
                  "6\x1b[A\r");
    type(session, "6\x1b[3~"
                  "40\r");
    type(session, "48\x08"
                  "80\r");
    // At the question the rejected keys, the Ctrl-C and each byte of the
    // letter, are echoed and erased again.
    type(session, "x\x03\xc3\xa9\x1b[Bn");
    expect_exit(0);
    EXPECT_EQ(screen_rows(session), typical_screen);
}

// DEL is Backspace whatever the terminal's erase key is; the terminal's own
// erase key is Backspace too, but never in place of Enter, a digit or an
// answer; a disabled erase key makes no key Backspace.
TEST_F(TerminalTest, TheTerminalsEraseKeyIsBackspace)
{
    struct erase_case {
        cc_t erase_key;
        const char* keys;
        const char* shown;
    };
    static cc_t erase_key;
    const erase_case cases[] = {
        {0x7f, "12\x7f\r", "1"}, {0x08, "12\x08\r", "1"}, {0x08, "12\x7f\r", "1"},
        {'#', "12#\r", "1"},     {'#', "12\x7f\r", "1"},  {_POSIX_VDISABLE, "12\x7f\r", "1"},
        {'\r', "12\r", "12"},    {'3', "13\r", "13"},     {'n', "12n\r", "12"},
        {'Y', "12Y\r", "12"},
    };
    for (const erase_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "erase key " << static_cast<int>(c.erase_key) << ", keys " << testing::PrintToString(c.keys));
        erase_key = c.erase_key;
        start("", [](termios& modes) { modes.c_cc[VERASE] = erase_key; });
        type(session, c.keys);
        ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
        EXPECT_EQ(screen_rows(session)[1], expected::bits_line + std::string(c.shown));
        finish(session);
    }
    // With n as the erase key, n still answers the question.
    erase_key = 'n';
    start("", [](termios& modes) { modes.c_cc[VERASE] = erase_key; });
    type(session, "8\r16\r640\r480\rn");
    expect_exit(0);
    finish(session);
    // With the erase key disabled, NUL is not Backspace: it enters nothing.
    erase_key = _POSIX_VDISABLE;
    start("", [](termios& modes) { modes.c_cc[VERASE] = erase_key; });
    type(session, std::string("12\0\r", 4));
    ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
    EXPECT_EQ(screen_rows(session)[1], expected::bits_line + "12");
}

// DEL inside a sequence not yet ended ends it and is Backspace; a run-on
// sequence ends after longest_sequence bytes (those after its ESC), and
// what follows is keys.
TEST_F(TerminalTest, UnfinishedAndRunOnSequences)
{
    const std::string run_on = "\x1b[" + std::string(screenmem::longest_sequence - 1, '1');
    const std::pair<std::string, std::string> cases[] = {
        {"12\x1b\x7f", "1"},
        {"12\x1b[\x7f", "1"},
        {"12\x1b[1\x7f", "1"},
        {"12\x1bO\x7f", "1"},
        {"12\x1bO1;\x7f", "1"},
        {"12\x1b[[\x7f", "1"},
        {run_on + "7", "7"},
        {run_on + "17", "17"},
        // The 16th byte after the ESC still belongs to the sequence.
        {"\x1b[" + std::string(screenmem::longest_sequence - 2, '1') + "5", ""},
    };
    for (const auto& [keys, shown] : cases) {
        SCOPED_TRACE(testing::PrintToString(keys));
        start();
        type(session, keys + "\r");
        ASSERT_TRUE(wait_for_output(session, "(2-33554432):"));
        EXPECT_EQ(screen_rows(session)[1], expected::bits_line + shown);
        finish(session);
    }
}

// With PARMRK set on the terminal, a 0xFF byte would arrive doubled: the
// single-key modes clear it, and the byte is one rejected key.
TEST_F(TerminalTest, ByteFFIsOneKeyWhateverTheTerminalMarks)
{
    start("", [](termios& modes) { modes.c_iflag = (modes.c_iflag | PARMRK | INPCK) & ~static_cast<tcflag_t>(IGNPAR); });
    type(session, "8\r16\r640\r480\r\xffn");
    expect_exit(0);
    EXPECT_EQ(session.output.substr(session.output.rfind("again?")), "again??" + expected::erase + "n");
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
    EXPECT_EQ(rows[9], expected::question + "y");
    EXPECT_EQ(rows[10], expected::bits_line);
    EXPECT_EQ(rows[11], expected::prompt_colors.substr(1) + "2");
    EXPECT_EQ(rows[14], expected::no_screen_size.substr(1, expected::no_screen_size.size() - 2));
    EXPECT_EQ(rows[15], expected::question + "n");
}

// The editing and function keys as terminals send them: CSI and SS3 forms,
// with modifiers, rxvt's shifted editing keys (ended by $), the Linux
// console's F1-F5 and the bracketed-paste markers.
const char* const escape_sequences[] = {
    "\x1b[A",    "\x1b[B",    "\x1b[C",     "\x1b[D",     "\x1b[H",   "\x1b[F",   "\x1bOH",    "\x1bOF",    "\x1b[1~",
    "\x1b[4~",   "\x1b[2~",   "\x1b[3~",    "\x1b[5~",    "\x1b[6~",  "\x1bOP",   "\x1bOQ",    "\x1bOR",    "\x1bOS",
    "\x1b[15~",  "\x1b[17~",  "\x1b[18~",   "\x1b[19~",   "\x1b[20~", "\x1b[21~", "\x1b[23~",  "\x1b[24~",  "\x1b[1;5C",
    "\x1b[1;2A", "\x1b[3;5~", "\x1b[15;2~", "\x1b[24;8~", "\x1b[[A",  "\x1b[[E",  "\x1b[200~", "\x1b[201~", "\x1b[2$",
    "\x1b[3$",   "\x1b[5$",   "\x1b[6$",    "\x1b[7$",    "\x1b[8$",  "\x1b[2@",  "\x1b[3@",   "\x1b[7@",
};

std::string with_crlf(const std::string& text)
{
    std::string shown;
    for (char c : text)
        shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

// One pass for a sequence: before and after digits in each entry, and once
// at the question, where it is one rejected key, echoed and erased.
std::string pass_with(const std::string& sequence, char answer)
{
    return sequence + "8" + sequence + "\r1" + sequence + "6\r64" + sequence + "0\r" + sequence + "480\r" + sequence + answer;
}

TEST_F(TerminalTest, EscapeSequencesEnterNothing)
{
    for (bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "each pass pasted in one write" : "typed byte by byte");
        start();
        std::string wanted;
        for (const char* sequence : escape_sequences) {
            bool last = sequence == escape_sequences[std::size(escape_sequences) - 1];
            std::string keys = pass_with(sequence, last ? 'n' : 'y');
            if (pasted)
                type(session, keys);
            for (char key : pasted ? std::string() : keys) {
                type(session, std::string(1, key));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            wanted += expected::typical_pass + "?" + expected::erase + (last ? "n" : "y");
        }
        expect_exit(0);
        EXPECT_EQ(session.output, with_crlf(wanted));
        finish(session);
    }
}

// Ctrl-J (code 10) is no Enter on a terminal, typed or arriving with the
// digits around it in one read: 1, Ctrl-J, 6 and Enter enter 16 at the
// same prompt.
TEST_F(TerminalTest, CtrlJDoesNotEndAnEntry)
{
    for (bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "in one read" : "typed key by key");
        start();
        for (const std::string& keys : pasted ? std::vector<std::string>{"1\n6\r"} : std::vector<std::string>{"1", "\n", "6", "\r"}) {
            type(session, keys);
            if (!pasted)
                read_for(session, 20);
        }
        ASSERT_TRUE(wait_for_output(session, with_crlf(expected::prompt_colors))) << session.output;
        EXPECT_EQ(session.output, with_crlf(expected::prompt_bits + "16" + expected::prompt_colors));
        type(session, "16\r640\r480\rn");
        expect_exit(0);
        finish(session);
    }
}

// With the keys from a pipe, the terminal is only where the output goes:
// its modes stay as they are, here without the newline mapping, so the
// screen gets the program's bytes as they are, and the modes are the
// same after.
TEST_F(TerminalTest, KeysFromAPipeLeaveTheTerminalsModesAlone)
{
    for (tcflag_t cleared : {tcflag_t{ONLCR}, tcflag_t{OPOST}}) {
        SCOPED_TRACE(cleared == ONLCR ? "stty -onlcr" : "stty -opost");
        int keys[2];
        ASSERT_EQ(pipe(keys), 0);
        const std::string typed = "8\n16\n640\n480\nn\n";
        ASSERT_EQ(write(keys[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        close(keys[1]);
        launch_options options;
        options.input_fd = keys[0];
        static tcflag_t flag;
        flag = cleared;
        options.set_modes_before = [](termios& modes) { modes.c_oflag &= ~flag; };
        session = start_on_terminal(options);
        before = session.modes_before;
        close(keys[0]);
        ASSERT_GT(session.pid, 0);
        expect_exit(0);
        EXPECT_EQ(session.output, expected::typical_pass + "n");
        EXPECT_EQ(terminal_modes(session).c_oflag & cleared, 0u);
        finish(session);
    }
}

// Keys of a few terminal types send strings of other forms than ESC [ or
// ESC O sequences; their bytes are keys as they come, which the manual
// spells out: typed into the width's entry, they leave on screen what each
// row says.
TEST_F(TerminalTest, KeysOfOtherFormsAreTheirBytes)
{
    const struct {
        const char* what;
        std::string keys;
        std::string shown;
    } cases[] = {
        {"an 8-bit CSI (0x9B), as xterm-8bit sends it",
         "1\x9b"
         "2~3\r",
         "123"},
        {"ESC and a byte other than [ or O (interix F1, ESC F 1)",
         "1\x1b"
         "F12\r",
         "112"},
        {"another control prefix (a Data General key, RS 1)",
         "2\x1e"
         "13\r",
         "213"},
        {"ESC [ alone (a key that stops part-way into a sequence)", "4\x1b[56\r", "4"},
        {"a string that holds BS", "12\b3\r", "12" + expected::erase + "3"},
        {"a string that holds CR", "7\r", "7"},
        {"a string that goes on after a whole sequence (ESC O P 1)", "\x1bOP12\r", "12"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        start();
        type(session, "8\r16\r" + row.keys);
        ASSERT_TRUE(wait_for_output(session, with_crlf(expected::prompt_height))) << session.output;
        EXPECT_NE(session.output.find(with_crlf(expected::prompt_width + row.shown + expected::prompt_height)), std::string::npos)
            << testing::PrintToString(session.output);
        type(session, "480\rn");
        expect_exit(0);
        finish(session);
    }
}

} // namespace
