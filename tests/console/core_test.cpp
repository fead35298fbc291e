// The console core in-process, with the real dialogue and a fake platform:
// reads of every size, a continue between reads, a write that fails at a
// chosen byte, text beyond the output buffer.
#include "calculator/dialogue.hpp"
#include "console/console.hpp"
#include "tests/console/fake_platform.hpp"
#include "tests/support/expected_texts.hpp"

#include <gtest/gtest.h>

using namespace screenmem;

namespace {

struct session_result {
    int dialogue_status;
    int exit_status;
    std::string written;
};

session_result run_session(const fake_platform& setup)
{
    the_platform() = setup;
    console_session session;
    console_open(session);
    int status = run_dialogue(console_port_of(session));
    int exit_status = console_close(session, status);
    return {status, exit_status, the_platform().written};
}

// The same session, its input read in pieces of each size: the same text
// out, and status 0.
void expect_in_reads_of_any_size(fake_platform setup, const std::string& wanted)
{
    for (std::size_t size : {1, 2, 3, 5, 64, 4095, 4096}) {
        SCOPED_TRACE(testing::Message() << "reads of " << size);
        setup.read_size = size;
        session_result result = run_session(setup);
        EXPECT_EQ(result.written, wanted);
        EXPECT_EQ(result.exit_status, 0);
    }
}

// Thirty passes, half of them with CR LF line ends, then the answer n:
// some 12 kB of text, more than the output buffer holds between two reads.
TEST(ConsoleCore, PipedPassesInReadsOfAnySize)
{
    fake_platform setup;
    std::string wanted;
    for (int pass = 0; pass < 30; ++pass) {
        setup.input += pass % 2 == 0 ? "8\n16\n640\n480\nyes\n" : "8\r\n16\r\n640\r\n480\r\ny\r\n";
        wanted += expected::typical_pass + "y";
    }
    setup.input += "8\r16\r640\r480\rn";
    wanted += expected::typical_pass + "n";
    expect_in_reads_of_any_size(setup, wanted);
}

// A long read, then a short one that holds 8 to 15 bytes of a long line,
// whose end comes in a later read or never: the same entries and text as
// the same bytes in one read. The bytes that the long read left in the
// input buffer, line ends among them, never count.
TEST(ConsoleCore, AShortReadAfterALongOneTakesOnlyItsOwnBytes)
{
    const std::string passes = "8\n16\n640\n480\ny\n8\n16\n640\n480\ny\n";
    const std::string long_line = "6400000000000000";
    for (std::size_t short_read = 8; short_read <= 15; ++short_read)
        for (bool line_ends : {true, false}) {
            SCOPED_TRACE(testing::Message() << "a read of " << short_read << " bytes of the line, "
                                            << (line_ends ? "its end later" : "no end"));
            fake_platform setup;
            setup.input = passes + long_line + (line_ends ? "\n16\n640\n480\nn\n" : "");
            session_result in_one_read = run_session(setup);
            setup.read_sizes = {passes.size(), short_read, 1};
            session_result in_parts = run_session(setup);
            EXPECT_EQ(in_parts.written, in_one_read.written);
            EXPECT_EQ(in_parts.exit_status, in_one_read.exit_status);
            EXPECT_EQ(in_one_read.exit_status, line_ends ? 0 : 1);
        }
}

// Escape sequences and the erase key split across reads anywhere.
TEST(ConsoleCore, TerminalKeysInReadsOfAnySize)
{
    fake_platform setup;
    setup.kind = input_kind::terminal;
    setup.erase_key = '#';
    setup.input = "8\x1b[1;5C\r1\x1b[3~6\r64\x1b[[A0\r48#80\r\x1bOPn";
    const std::string wanted = expected::entries("8", "16", "640", "48" + expected::erase + "80") + expected::typical_report +
                               expected::question + "?" + expected::erase + "n";
    expect_in_reads_of_any_size(setup, wanted);
}

// A continue before a read writes the line on screen again, on a line of
// its own, as the erases left it.
TEST(ConsoleCore, AContinueWritesTheLineAgain)
{
    struct continue_case {
        std::size_t before_read;
        std::string shown_then;
    };
    const continue_case cases[] = {
        {0, ""},
        {2, "12"},
        {3, "1"},
    };
    for (const continue_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a continue before read " << c.before_read);
        fake_platform setup;
        setup.kind = input_kind::terminal;
        setup.read_size = 1;
        setup.input = "12\x7f\r";
        setup.continues_before = {c.before_read};
        session_result result = run_session(setup);
        // What each read's key shows; Enter shows nothing.
        const std::string typed[] = {"1", "2", expected::erase, ""};
        std::string wanted = expected::prompt_bits;
        for (std::size_t read = 0; read < 4; ++read)
            wanted += (read == c.before_read ? "\n" + expected::bits_line + c.shown_then : "") + typed[read];
        EXPECT_EQ(result.written.substr(0, wanted.size() + expected::prompt_colors.size()), wanted + expected::prompt_colors);
    }
}

// Text through a full output: the output filled to each byte of the
// last 400 before its end, then a typical pass, and a report of each
// kind written at each such place (the widest figure, the largest screen,
// an ordinary one): the same text, each byte once, in order.
TEST(ConsoleCore, TextThroughAFullOutputGoesOutWhole)
{
    for (std::size_t filled = output_room - 400; filled <= output_room; ++filled) {
        fake_platform setup;
        setup.input = "8\n16\n640\n480\nn\n";
        the_platform() = setup;
        static console_session session;
        session = console_session{};
        console_open(session);
        console_port port = console_port_of(session);
        const std::string filler(filled, '.');
        write_text(port, filler.data(), filler.size());
        int status = run_dialogue(port);
        for (double size : {17592186044415.0, 107370905625.0, 153600.0})
            print_report(port, size);
        console_close(session, status);
        ASSERT_EQ(the_platform().written, filler + expected::typical_pass + "n" + expected::widest_figure_report +
                                              expected::largest_screen_report + expected::typical_report)
            << "filled to " << filled;
    }
}

// The bytes before the failure go out, nothing after them, the dialogue
// ends at the next read and the close hears of the failure.
TEST(ConsoleCore, AWriteThatFailsEndsTheSession)
{
    fake_platform setup;
    std::string wanted;
    for (int pass = 0; pass < 30; ++pass) {
        setup.input += "8\n16\n640\n480\ny\n";
        wanted += expected::typical_pass + "y";
    }
    setup.input += "8\n16\n640\n480\nn\n";
    setup.read_size = 16;
    for (std::size_t fails_at : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{4096}, std::size_t{5000}}) {
        SCOPED_TRACE(testing::Message() << "failing at byte " << fails_at);
        setup.fails_at = fails_at;
        session_result result = run_session(setup);
        EXPECT_EQ(result.written, wanted.substr(0, fails_at));
        EXPECT_EQ(result.dialogue_status, 1);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_TRUE(the_platform().close_saw_write_failed);
        EXPECT_LT(the_platform().next, setup.input.size()) << "kept reading after the failure";
    }
}

} // namespace
