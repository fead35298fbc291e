/*
 * Checks the calculator's text output character by character, from the digit count and the
 * six-decimal figures up to the report and whole dialogues. A typed_keys object holds the keys to
 * type and collects what is written, and fake_port presents it to the code under test as the
 * console. Report tests mostly go through report_of, often with a size from bytes_per_screen,
 * while dialogue tests run run_dialogue on a string of keys and check its status or the collected
 * text. Each run has a typed_keys of its own, so no output carries over from one case to the next.
 */
#include "calculator/dialogue.hpp"

#include "calculator/digit_count.hpp"
#include "calculator/formula.hpp"
#include "calculator/six_decimals.hpp"
#include "tests/calculator/fake_port.hpp"
#include "tests/support/expected_texts.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace screenmem;

namespace {

using expected::entries;
using expected::erase;
using expected::prompt_bits;
using expected::question;

// The port is given no keys, so the result is the report's text alone.
std::string report_of(double screen_size)
{
    typed_keys typing;
    print_report(fake_port(typing), screen_size);
    return typing.written();
}

// Columns of the decimal points of the report's four figures.
std::vector<std::size_t> point_columns(const std::string& report)
{
    std::vector<std::size_t> columns;
    std::istringstream lines(report);
    // The first point of a line is the figure's, as the full stop ending the sentence comes later.
    // The empty line that opens a report has no point and adds no column, so a full report gives
    // four.
    for (std::string line; std::getline(lines, line);)
        if (line.find('.') != std::string::npos)
            columns.push_back(line.find('.'));
    return columns;
}

TEST(DigitCount, CountsDecimalDigits)
{
    // Zero still takes one digit. 4294967296 is 2^32, the first value beyond 32 bits, and
    // UINT64_MAX is the longest count possible, 20 digits.
    const std::pair<std::uint64_t, int> cases[] = {
        {0, 1}, {9, 1}, {10, 2}, {99, 2}, {153600, 6}, {4294967296, 10}, {17179344900, 11}, {107370905625, 12}, {UINT64_MAX, 20},
    };
    for (auto [value, digits] : cases)
        EXPECT_EQ(digit_count(value), digits) << value;
}

// The count changes exactly at each power of ten, not a bit length before
// or after it.
TEST(DigitCount, ChangesAtEachPowerOfTen)
{
    std::uint64_t power = 10;
    // The last pass has digits at 19 and power at 10^19, the largest power of ten that fits in 64
    // bits. The multiplication after it wraps, but the loop ends before that value is used.
    for (int digits = 1; digits < 20; ++digits, power *= 10) {
        EXPECT_EQ(digit_count(power - 1), digits) << power - 1;
        EXPECT_EQ(digit_count(power), digits + 1) << power;
        EXPECT_EQ(digit_count(power + 1), digits + 1) << power + 1;
    }
}

TEST(PrintedIntegerPart, IsWhatTheFigureShows)
{
    // The integer part is taken after rounding to six decimals: 9.9999996 prints as 10.000000 and
    // so gives 10, while 9.9999994 prints as 9.999999 and gives 9. Cutting off the fraction of the
    // double would give 9 for both.
    EXPECT_EQ(format_figure(9.9999996).integer_part, 10u);
    EXPECT_EQ(format_figure(9.9999994).integer_part, 9u);
    EXPECT_EQ(format_figure(0.0).integer_part, 0u);
    EXPECT_EQ(format_figure(107370905625.0).integer_part, 107370905625u);
    EXPECT_EQ(format_figure(std::nextafter(1000000.0, 0.0)).integer_part, 1000000u);
}

TEST(Report, TypicalScreen)
{
    EXPECT_EQ(report_of(153600), expected::typical_report);
}

TEST(Report, BeyondFourGigawords)
{
    // 65536 colors take 16 bits, which is 4 words of 4 bits for each pixel: 65535 x 65535 x 4 =
    // 17179344900, more than 32 bits can hold.
    EXPECT_EQ(report_of(bytes_per_screen(4, 65536, 65535, 65535)), "\nIt takes 17179344900.000000 byte(s) to one screen.\n"
                                                                   "Or          16776704.003906 kilobytes.\n"
                                                                   "Or             16383.500004 megabytes.\n"
                                                                   "Or                15.999512 gigabytes.\n");
}

TEST(Report, IndentsAtTheLargestEntries)
{
    // 11 integer digits at 2 bits, 12 at 1 bit.
    EXPECT_EQ(report_of(bytes_per_screen(2, 33554432, 65535, 65535)), "\nIt takes 53685452812.500000 byte(s) to one screen.\n"
                                                                      "Or          52427200.012207 kilobytes.\n"
                                                                      "Or             51198.437512 megabytes.\n"
                                                                      "Or                49.998474 gigabytes.\n");
    // 33554432 colors take 25 bits, so words of 1 bit give 25 x 65535 x 65535 = 107370905625, the
    // largest size the entries allow. The size after it, 2^44 - 1, is beyond any entry and tests
    // the formatter's own limit.
    EXPECT_EQ(report_of(bytes_per_screen(1, 33554432, 65535, 65535)), expected::largest_screen_report);
    EXPECT_EQ(report_of(17592186044415.0), expected::widest_figure_report);
}

TEST(Report, BelowOneWordNothingIsIndented)
{
    // 0.015625 is 1/64, one pixel of one bit in a word of 64. All four figures have a single
    // integer digit, so each starts in the column right after "It takes ".
    EXPECT_EQ(report_of(0.015625), "\nIt takes 0.015625 byte(s) to one screen.\n"
                                   "Or       0.000015 kilobytes.\n"
                                   "Or       0.000000 megabytes.\n"
                                   "Or       0.000000 gigabytes.\n");
    EXPECT_EQ(report_of(0), expected::zero_report);
}

TEST(Report, HalfwayGoesToTheEvenDigit)
{
    // The size is 8, and 8 / 1024 = 0.0078125 lies exactly between 0.007812 and 0.007813. The even
    // last digit wins; rounding halves up would print 0.007813.
    EXPECT_EQ(report_of(bytes_per_screen(8, 256, 2, 4)), "\nIt takes 8.000000 byte(s) to one screen.\n"
                                                         "Or       0.007812 kilobytes.\n"
                                                         "Or       0.000008 megabytes.\n"
                                                         "Or       0.000000 gigabytes.\n");
}

TEST(Report, FigureRoundedUpToANewDigitStaysInColumn)
{
    // The size is a hair below 102400, so the kilobytes are about 99.9999997 and print as
    // 100.000000. An indent worked out from the unrounded 99 would put this line's point one
    // column too far right.
    std::string carry = report_of(bytes_per_screen(2, 2951, 1, 17767));
    EXPECT_NE(carry.find(" 100.000000 kilobytes."), std::string::npos) << carry;
    std::vector<std::size_t> columns = point_columns(carry);
    // Has to be an ASSERT: the next line reads columns[0], which an empty list does not have.
    ASSERT_EQ(columns.size(), 4u) << carry;
    EXPECT_EQ(std::count(columns.begin(), columns.end(), columns[0]), 4) << carry;
}

TEST(Report, PointsStayInColumnJustBelowEveryPowerOfTen)
{
    // Sizes whose figures sit just below a power of ten, on either side of
    // the point where printing rounds them up.
    for (double unit : {1.0, 1024.0, 1048576.0, 1073741824.0})
        for (double power = 1; power <= 1e11; power *= 10)
            for (double below : {4e-7, 5e-7, 6e-7}) {
                // The figure in this unit is then power - below. For a power of 10, 4e-7 below
                // prints as 10.000000 and 6e-7 below as 9.999999, so the digit count differs
                // between the two.
                double size = (power - below) * unit;
                // Larger than the largest screen the entries allow, for example 100 gigabytes,
                // which is about 107374182400.
                if (size > 107370905625.0)
                    continue;
                std::string report = report_of(size);
                std::vector<std::size_t> columns = point_columns(report);
                ASSERT_EQ(columns.size(), 4u) << report;
                EXPECT_EQ(std::count(columns.begin(), columns.end(), columns[0]), 4) << report;
            }
}

// The report is one write to the port, also at its widest: the largest
// figure the formatter takes, the largest screen and an ordinary one.
TEST(Report, IsOneWrite)
{
    for (double size : {17592186044415.0, 107370905625.0, 153600.0}) {
        // Not report_of, which returns only the text: the count of writes is needed here, and a
        // new object starts it afresh for each size.
        typed_keys typing;
        print_report(fake_port(typing), size);
        EXPECT_EQ(typing.writes, 1u) << typing.written();
    }
}

TEST(Dialogue, TypicalPassThenNo)
{
    typed_keys typing{"8\r16\r640\r480\rn"};
    EXPECT_EQ(run_dialogue(fake_port(typing)), 0);
    EXPECT_EQ(typing.written(), expected::typical_pass + "n");
}

// Each field at its limits, through the dialogue's own field table: its
// largest value, one past it, and one digit more than it holds (a leading
// zero makes room for that digit).
TEST(Dialogue, EachFieldHoldsItsOwnLimits)
{
    // field is the entry's place in the dialogue: 0 word bits, 1 colors, 2 width, 3 height. shown
    // is what is left on screen once the refused digit is gone: in 65536 the last 6 would pass
    // 65535, so 6553 stays. In 064 the value would fit, but the field holds two digits.
    struct field_case {
        int field;
        const char* typed;
        const char* shown;
    };
    const field_case cases[] = {
        {0, "64", "64"},
        {0, "65", "6"},
        {0, "064", "06"},
        {1, "33554432", "33554432"},
        {1, "33554433", "3355443"},
        {1, "033554432", "03355443"},
        {2, "65535", "65535"},
        {2, "65536", "6553"},
        {2, "065535", "06553"},
        {3, "65535", "65535"},
        {3, "65536", "6553"},
        {3, "065535", "06553"},
    };
    for (const field_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << ", typed " << c.typed);
        std::string typed[4] = {"8", "16", "640", "480"};
        std::string shown[4] = {"8", "16", "640", "480"};
        typed[c.field] = c.typed;
        shown[c.field] = c.shown;
        typed_keys typing{typed[0] + "\r" + typed[1] + "\r" + typed[2] + "\r" + typed[3] + "\rn"};
        EXPECT_EQ(run_dialogue(fake_port(typing)), 0);
        std::string wanted = entries(shown[0], shown[1], shown[2], shown[3]);
        // The report depends on the value entered, so the comparison stops at the newline that
        // opens it. That newline is needed: without it, a digit too many in the last field would
        // go unnoticed.
        EXPECT_EQ(typing.written().substr(0, wanted.size() + 1), wanted + "\n");
    }
}

// The first pass has width 0 and the second height 0, so both print the zero report. At the
// question x is echoed as itself, but Enter and 3 as "?", and each is erased before the next key.
// Y starts the second pass and N ends the dialogue.
TEST(Dialogue, RejectedKeysAreEchoedAndErasedThenYesRepeats)
{
    typed_keys typing{"8\r256\r0\r1\rx\r\x03Y8\r256\r1\r0\rN"};
    EXPECT_EQ(run_dialogue(fake_port(typing)), 0);
    const std::string& zero_report = expected::zero_report;
    EXPECT_EQ(typing.written(), entries("8", "256", "0", "1") + zero_report + question + "x" + erase + "?" + erase + "?" + erase + "Y" +
                                    entries("8", "256", "1", "0") + zero_report + question + "N");
    EXPECT_EQ(typing.lines_dropped, 2);
}

TEST(Dialogue, OnlyYesOrNoLeavesTheQuestion)
{
    for (char answer : {'y', 'Y', 'n', 'N'}) {
        typed_keys typing{std::string("8\r16\r640\r480\rq\x1b\r") + answer};
        int status = run_dialogue(fake_port(typing));
        bool repeats = answer == 'y' || answer == 'Y';
        // After a repeat the keys run out in the next entry.
        EXPECT_EQ(status, repeats ? 1 : 0) << answer;
        // Measures the output from the last question on: three refused keys (q, Escape, Enter),
        // each one echoed character and its erase, then the answer's echo. After a yes, the first
        // prompt of the next pass follows as well.
        EXPECT_EQ(typing.written().size() - typing.written().rfind(question),
                  question.size() + 3 * (1 + erase.size()) + 1 + (repeats ? prompt_bits.size() : 0))
            << answer;
    }
}

TEST(Dialogue, NoScreenSizeWithoutBitsOrColors)
{
    const std::string& no_size = expected::no_screen_size;
    // No word bits, no colors, a single color, which needs log2(1) = 0 bits, and four empty
    // entries.
    for (const char* keys : {"0\r16\r640\r480\rn", "8\r0\r640\r480\rn", "8\r1\r640\r480\rn", "\r\r\r\rn"}) {
        typed_keys typing{keys};
        EXPECT_EQ(run_dialogue(fake_port(typing)), 0);
        std::string written = typing.written();
        EXPECT_EQ(written.substr(written.size() - question.size() - 1 - no_size.size()), no_size + question + "n") << keys;
        // A division by zero or a logarithm of zero that reached the formatter would show up as
        // one of these words.
        EXPECT_EQ(written.find("inf"), std::string::npos);
        EXPECT_EQ(written.find("nan"), std::string::npos);
    }
}

// Width and height are not interchangeable: the formula divides the width
// first, so for these entries the other order prints other digits. The
// dialogue must hand each entry to its own parameter.
TEST(Dialogue, WidthAndHeightGoToTheFormulaInTheirOrder)
{
    struct screen {
        std::uint32_t word_bits, colors, width, height;
    };
    const screen cases[] = {
        {6, 32734778, 57678, 54074},
        {35, 22755742, 51894, 50550},
        {3, 32759321, 31338, 57698},
        {64, 16699611, 39669, 14094},
    };
    for (const screen& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word_bits << " " << c.colors << " " << c.width << " " << c.height);
        std::string report = report_of(bytes_per_screen(c.word_bits, c.colors, c.width, c.height));
        // Guards the test itself: if both orders printed the same report, a dialogue that swapped
        // width and height would pass. Should a change to the formula trip this, the case needs
        // other entries.
        ASSERT_NE(report, report_of(bytes_per_screen(c.word_bits, c.colors, c.height, c.width))) << "the order does not show here";
        std::string fields[4] = {std::to_string(c.word_bits), std::to_string(c.colors), std::to_string(c.width), std::to_string(c.height)};
        typed_keys typing{fields[0] + "\r" + fields[1] + "\r" + fields[2] + "\r" + fields[3] + "\rn"};
        EXPECT_EQ(run_dialogue(fake_port(typing)), 0);
        EXPECT_EQ(typing.written(), entries(fields[0], fields[1], fields[2], fields[3]) + report + question + "n");
    }
}

TEST(Dialogue, EndsWithStatusOneWhenTheKeysRunOut)
{
    // The keys end before the first entry, within the second, at the question, and in the second
    // pass, after x is refused and y accepted. Only a no gives status 0.
    for (const char* keys : {"", "8\r16", "8\r16\r640\r480\r", "8\r16\r640\r480\rxy8\r"}) {
        typed_keys typing{keys};
        EXPECT_EQ(run_dialogue(fake_port(typing)), 1) << keys;
    }
}

} // namespace
