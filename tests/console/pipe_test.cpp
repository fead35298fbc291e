#include "tests/console/program.hpp"
#include "tests/expected_texts.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using expected::typical_pass;
const std::string& first_prompt = expected::prompt_bits;
const std::string& second_prompt = expected::prompt_colors;

const std::string one_pixel_pass = expected::entries("8", "2", "1", "1") +
                                   "\nIt takes 0.125000 byte(s) to one screen.\n"
                                   "Or       0.000122 kilobytes.\n"
                                   "Or       0.000000 megabytes.\n"
                                   "Or       0.000000 gigabytes.\n" +
                                   expected::question;

void expect_exit(const piped_run& run, int status)
{
    ASSERT_TRUE(WIFEXITED(run.wait_status)) << run.wait_status;
    EXPECT_EQ(WEXITSTATUS(run.wait_status), status);
}

TEST(Pipe, OneEntryPerLineWithAnyLineEnd)
{
    const std::string two_passes = typical_pass + "y" + one_pixel_pass + "n";
    for (const char* input : {"8\n16\n640\n480\ny\n8\n2\n1\n1\nn\n", "8\r\n16\r\n640\r\n480\r\ny\r\n8\r\n2\r\n1\r\n1\r\nn\r\n",
                              "8\r16\r640\r480\ry\r8\r2\r1\r1\rn", "8\n16\n640\n480\nyes\n8\n2\n1\n1\nno thanks\n"}) {
        piped_run run = run_piped(input);
        EXPECT_EQ(run.output, two_passes) << testing::PrintToString(std::string(input));
        expect_exit(run, 0);
    }
}

TEST(Pipe, RejectedAnswersAreErased)
{
    piped_run run = run_piped("8\n16\n640\n480\nmaybe\nn\n");
    // m and a are echoed and erased; y is taken and the rest of its line
    // dropped, so the next line's n is ignored and its Enter enters 0.
    EXPECT_EQ(run.output, typical_pass + "m\b \ba\b \by" + first_prompt + second_prompt + "\n");
    expect_exit(run, 1);
}

// At the question a rejected key is echoed as itself when it is printable,
// from the space to the tilde, and as "?" otherwise; then it is erased.
TEST(Pipe, RejectedAnswersShowWhatIsPrintable)
{
    piped_run run = run_piped("8\n16\n640\n480\n ~\t\x1f\x7f\x80\xffn\n");
    std::string shown;
    for (const char* echo : {" ", "~", "?", "?", "?", "?", "?"})
        shown += echo + expected::erase;
    EXPECT_EQ(run.output, typical_pass + shown + "n");
    expect_exit(run, 0);
}

// Standard input left non-blocking by whoever started the program: a read
// that finds nothing yet waits; it is not the end of the input.
TEST(Pipe, NonBlockingInputWaitsForMore)
{
    piped_options options;
    options.nonblocking_input = true;
    options.first_part = 5;
    options.pause_ms = 200;
    piped_run run = run_piped("8\n16\n640\n480\nn\n", options);
    EXPECT_EQ(run.output, typical_pass + "n");
    expect_exit(run, 0);
}

TEST(Pipe, InputThatEndsEarlyEndsWithStatusOne)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "\nNumber of bits in a word         (2-64)      :\n"},
        // The end of the input ends a last line without a line end.
        {"8\n16\n64", expected::entries("8", "16", "64", "") + "\n"},
        {"8\n16\n640\n480", typical_pass + "\n"},
        {"8\n16\n640\n480\n", typical_pass + "\n"},
        {"8\n16\n640\n480\ny", typical_pass + "y" + first_prompt + "\n"},
    };
    for (const auto& [input, output] : cases) {
        piped_run run = run_piped(input);
        EXPECT_EQ(run.output, output) << testing::PrintToString(input);
        expect_exit(run, 1);
    }
}

// screenmem | head -c 0, with SIGPIPE ignored by whoever started it: the
// reason on standard error and status 1, not death by SIGPIPE.
TEST(Pipe, BrokenPipeWithSigpipeIgnoredSaysWhy)
{
    piped_options options;
    options.sigpipe_ignored = true;
    options.output_closed = true;
    piped_run run = run_piped("8\n16\n640\n480\nn\n", options);
    expect_exit(run, 1);
    EXPECT_EQ(run.errors, "screenmem: cannot write the output: Broken pipe\n");
}

TEST(Pipe, ManyPassesThroughOnePipe)
{
    std::string input, output_wanted;
    for (int pass = 0; pass < 2000; ++pass) {
        input += "8\n16\n640\n480\ny\n";
        output_wanted += typical_pass + "y";
    }
    input += "8\n2\n1\n1\nN\n";
    output_wanted += one_pixel_pass + "N";
    piped_run run = run_piped(input);
    EXPECT_EQ(run.output, output_wanted);
    expect_exit(run, 0);
}

} // namespace
