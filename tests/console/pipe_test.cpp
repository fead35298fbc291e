#include "tests/support/expected_texts.hpp"
#include "tests/support/piped_run.hpp"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using expected::prompt_bits;
using expected::typical_pass;
const std::string& second_prompt = expected::prompt_colors;

const std::string one_pixel_pass = expected::entries("8", "2", "1", "1") + expected::one_pixel_report + expected::question;

// passes typical passes answered y, then one pixel's pass answered
// last_answer: the input and the output it must give.
std::pair<std::string, std::string> many_passes(int passes, char last_answer)
{
    std::string input, output;
    for (int pass = 0; pass < passes; ++pass) {
        input += "8\n16\n640\n480\ny\n";
        output += typical_pass + "y";
    }
    input += std::string("8\n2\n1\n1\n") + last_answer + "\n";
    output += one_pixel_pass + last_answer;
    return {input, output};
}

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

// The LF of a CR LF is part of it, and only of it: a bare LF after a CR LF,
// and the CR of an LF CR, are empty entries of their own.
TEST(Pipe, LineEndsAfterCarriageReturns)
{
    piped_run run = run_piped("8\r\n\n640\n\rn\n");
    EXPECT_EQ(run.output, expected::entries("8", "", "640", "") + expected::no_screen_size + expected::question + "n");
    expect_exit(run, 0);
}

// DEL is Backspace from a pipe too: at an entry it erases, at the question
// it is a rejected key.
TEST(Pipe, DeleteIsBackspace)
{
    const std::pair<std::string, std::string> cases[] = {
        {"81\x7f\x7f"
         "8\n16\n640\n480\nn\n",
         expected::prompt_bits + "8" + expected::erase + "8" + typical_pass.substr(expected::prompt_bits.size() + 1) + "n"},
        {"8\n16\n640\n480\n\x7fn\n", typical_pass + "?" + expected::erase + "n"},
    };
    for (const auto& [input, output] : cases) {
        piped_run run = run_piped(input);
        EXPECT_EQ(run.output, output) << testing::PrintToString(input);
        expect_exit(run, 0);
    }
}

TEST(Pipe, RejectedAnswersAreErased)
{
    piped_run run = run_piped("8\n16\n640\n480\nmaybe\nn\n");
    // m and a are echoed and erased; y is taken and the rest of its line
    // dropped, so the next line's n is ignored and its Enter enters 0.
    EXPECT_EQ(run.output, typical_pass + "m\b \ba\b \by" + prompt_bits + second_prompt + "\n");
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
        {"", prompt_bits + "\n"},
        // The end of the input ends a last line without a line end.
        {"8\n16\n64", expected::entries("8", "16", "64", "") + "\n"},
        {"8\n16\n640\n480", typical_pass + "\n"},
        {"8\n16\n640\n480\n", typical_pass + "\n"},
        {"8\n16\n640\n480\ny", typical_pass + "y" + prompt_bits + "\n"},
    };
    for (const auto& [input, output] : cases) {
        piped_run run = run_piped(input);
        EXPECT_EQ(run.output, output) << testing::PrintToString(input);
        expect_exit(run, 1);
    }
}

// Every line end ends the pending line, also the end of an answer's line
// whose rest was dropped: the end of the input after it is no further
// Enter. Each answer line with each line end, then the end of the input or
// a further pass.
TEST(Pipe, TheLineEndOfADroppedLineIsNoEnter)
{
    struct answer_case {
        std::vector<std::string> lines; // the lines typed at the question
        std::string shown;              // what the question shows of them
        bool repeats;
    };
    const std::string& erase = expected::erase;
    const answer_case answers[] = {
        {{"y"}, "y", true},
        {{"yes"}, "y", true},
        {{"Y"}, "Y", true},
        {{"  y"}, " " + erase + " " + erase + "y", true},
        {{"x", "y"}, "x" + erase + "?" + erase + "y", true},
        {{"n"}, "n", false},
        {{"no thanks"}, "n", false},
    };
    for (const answer_case& answer : answers) {
        for (const char* line_end : {"\n", "\r", "\r\n", ""}) {
            for (bool further_pass : {false, true}) {
                // A line with no line end is the input's last.
                if (further_pass && *line_end == '\0')
                    continue;
                std::string input = "8\n16\n640\n480\n";
                for (std::size_t i = 0; i < answer.lines.size(); ++i)
                    input += answer.lines[i] + (i + 1 < answer.lines.size() && *line_end == '\0' ? "\n" : line_end);
                if (further_pass)
                    input += std::string("8\n2\n1\n1\nn") + line_end;
                std::string output = typical_pass + answer.shown;
                int status = 0;
                if (answer.repeats && further_pass) {
                    output += one_pixel_pass + "n";
                } else if (answer.repeats) {
                    output += prompt_bits + "\n";
                    status = 1;
                }
                piped_run run = run_piped(input);
                EXPECT_EQ(run.output, output) << testing::PrintToString(input);
                expect_exit(run, status);
            }
        }
    }
    // LF CR is two line ends: the second enters 0 at the first prompt.
    piped_run run = run_piped("8\n16\n640\n480\ny\n\r");
    EXPECT_EQ(run.output, typical_pass + "y" + prompt_bits + second_prompt + "\n");
    expect_exit(run, 1);
}

// A pipe left non-blocking whose reader pauses: a write that finds the
// pipe full waits for room, and nothing is lost.
TEST(Pipe, NonBlockingOutputWaitsForRoom)
{
    piped_options options;
    options.nonblocking_output = true;
    options.output_pause_ms = 300;
    auto [input, output_wanted] = many_passes(500, 'n');
    piped_run run = run_piped(input, options);
    EXPECT_EQ(run.output, output_wanted);
    EXPECT_EQ(run.errors, "");
    expect_exit(run, 0);
}

// A standard input that cannot be read is a failure, not the end of the
// input: the line is ended, the reason given, and the status is 1.
TEST(Pipe, AFailedReadSaysWhy)
{
    struct read_case {
        int (*open_input)();
        const char* reason;
    };
    const read_case cases[] = {
        {[] { return -1; }, "Bad file descriptor"},
        {[] { return open("/", O_RDONLY); }, "Is a directory"},
        {[] { return open("/dev/null", O_WRONLY); }, "Bad file descriptor"},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.reason);
        piped_options options;
        options.open_input = c.open_input;
        piped_run run = run_piped("", options);
        EXPECT_EQ(run.output, prompt_bits + "\n");
        EXPECT_EQ(run.errors, std::string("screenmem: cannot read the input: ") + c.reason + "\n");
        expect_exit(run, 1);
    }
}

// Reads that fail with EIO once some bytes have come: the lines read
// whole are entered, nothing of a line the failure cut, and the reason
// and status 1 follow. An answer counts from its key, as on a terminal.
TEST(Pipe, AReadThatFailsPartWayEntersNoCutLine)
{
    const std::string input = "8\n16\n640\n480\nyes\n8\n2\n1\n1\nn\n";
    struct cut_case {
        const char* where;
        std::size_t bytes_read;
        std::string output;
    };
    const cut_case cases[] = {
        {"before any byte", 0, prompt_bits + "\n"},
        {"between two entries", 5, prompt_bits + "8" + second_prompt + "16" + expected::prompt_width + "\n"},
        {"inside an entry", 11, expected::entries("8", "16", "640", "48") + "\n"},
        {"before the answer", 13, typical_pass + "\n"},
        {"inside the answer", 14, typical_pass + "y" + prompt_bits + "\n"},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string setting = "SCREENMEM_FAULT=read-fails-after=" + std::to_string(c.bytes_read);
        piped_options options;
        options.preload = SCREENMEM_FAULTY_CALLS;
        options.preload_setting = setting.c_str();
        piped_run run = run_piped(input, options);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, "screenmem: cannot read the input: Input/output error\n");
        expect_exit(run, 1);
    }
}

// The first write fails and the later ones would pass, as on a disk that
// got room again: the session ends at the failure all the same.
TEST(Pipe, AWriteFailureThatClearsUpStillEndsTheSession)
{
    piped_options options;
    options.preload = SCREENMEM_FAULTY_CALLS;
    options.preload_setting = "SCREENMEM_FAULT=first-write-fails";
    piped_run run = run_piped("8\n16\n640\n480\nn\n", options);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "screenmem: cannot write the output: No space left on device\n");
    expect_exit(run, 1);
}

// Standard error left non-blocking and full when the output fails: the
// reason still comes out whole once its reader reads.
TEST(Pipe, TheReasonWaitsForRoomOnStandardError)
{
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    fcntl(errors[1], F_SETFL, O_NONBLOCK);
    const std::string filler(static_cast<std::size_t>(fcntl(errors[1], F_GETPIPE_SZ)), '.');
    ASSERT_EQ(write(errors[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    pid_t pid = fork();
    if (pid == 0) {
        int full = open("/dev/full", O_WRONLY);
        int input = open("/dev/null", O_RDONLY);
        dup2(input, 0);
        dup2(full, 1);
        dup2(errors[1], 2);
        execl(SCREENMEM_PROGRAM, "screenmem", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errors[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string written;
    char bytes[65536];
    for (ssize_t n; (n = read(errors[0], bytes, sizeof bytes)) > 0;)
        written.append(bytes, static_cast<std::size_t>(n));
    close(errors[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(written, filler + "screenmem: cannot write the output: No space left on device\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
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
    auto [input, output_wanted] = many_passes(2000, 'N');
    piped_run run = run_piped(input);
    EXPECT_EQ(run.output, output_wanted);
    expect_exit(run, 0);
}

} // namespace
