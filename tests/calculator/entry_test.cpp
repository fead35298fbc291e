#include "calculator/entry.hpp"

#include "tests/calculator/fake_port.hpp"

#include <gtest/gtest.h>

using namespace screenmem;

namespace {

// Enter is "\r", Backspace "\b"; an erase on screen is "\b \b".
struct entry_case {
    std::uint32_t max_digits, max_value;
    std::string keys;
    std::uint32_t value;
    std::string written;
};

const entry_case cases[] = {
    // Digits beyond the value limit are dropped while smaller ones go in.
    {2, 64, "654\r", 64, "64"},
    {2, 64, "70\r", 7, "7"},
    {2, 64, "64\b0\r", 60, "64\b \b0"},
    {8, 33554432, "33554433\r", 3355443, "3355443"},
    {8, 33554432, "335544332\r", 33554432, "33554432"},
    {5, 65535, "655365\r", 65535, "65535"},
    {5, 65535, "65536\r", 6553, "6553"},
    // A leading zero counts toward the digit limit.
    {5, 65535, "012345\r", 1234, "01234"},
    {2, 64, "007\r", 0, "00"},
    // A value limit of 0 takes no digit, not even a 0.
    {1, 0, "0\r", 0, ""},
    // Past the value limit nothing goes in, also where the digits typed
    // spell 2^64.
    {20, 429496729, "18446744073709551616\r", 184467440, "184467440"},
    // Enter alone returns 0 and prints nothing.
    {2, 64, "\r", 0, ""},
    // Backspace with nothing on screen does nothing.
    {5, 65535, "12\b\b\b4\r", 4, "12\b \b\b \b4"},
    {5, 65535, "\b\b1\r", 1, "1"},
    // A zero typed and erased leaves the screen and frees its place.
    {2, 64, "0\b64\r", 64, "0\b \b64"},
    // After a Backspace the value is what the screen spells, also at the top.
    {5, 65535, "65535\b\r", 6553, "65535\b \b"},
    {8, 33554432, "33554432\b\r", 3355443, "33554432\b \b"},
    // A full entry ignores digits until Backspace opens it again.
    {2, 64, "1299\b3\r", 13, "12\b \b3"},
    {5, 65535, "12345678\b\b90\r", 12390, "12345\b \b\b \b90"},
    // Every other code is ignored in either state, without echo.
    {5, 65535,
     std::string("a 1\x1b[A\0\x7f\xff\x80"
                 "2\r",
                 12),
     12, "12"},
    {2, 64, std::string("12x\x1b\0\xc3\xa9\r", 8), 12, "12"},
    // Ctrl-C is a key like any other.
    {5, 65535,
     "\x03"
     "5\x03\r",
     5, "5"},
    // Delete as a terminal sends it, ESC [ 3 ~, enters the digit 3.
    {5, 65535, "1\x1b[3~\r", 13, "13"},
};

TEST(ReadNumber, HoldsEveryKeySequenceWithinItsLimits)
{
    for (const entry_case& c : cases) {
        typed_keys typing{c.keys};
        std::optional<std::uint32_t> value = read_number(fake_port(typing), c.max_digits, c.max_value);
        SCOPED_TRACE(testing::Message() << "(" << c.max_digits << ", " << c.max_value << ") keys " << testing::PrintToString(c.keys));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
        EXPECT_EQ(typing.written(), c.written);
        EXPECT_EQ(typing.next, c.keys.size()) << "Enter must end the entry";
    }
}

// The same screens with the keys handed over one and two at a time: the
// echo of a run of digits then breaks anywhere, and an erase comes
// between runs.
TEST(ReadNumber, TheSameInSpansOfOneAndTwoKeys)
{
    for (std::size_t span : {1, 2}) {
        for (const entry_case& c : cases) {
            typed_keys typing{c.keys};
            typing.span = span;
            std::optional<std::uint32_t> value = read_number(fake_port(typing), c.max_digits, c.max_value);
            SCOPED_TRACE(testing::Message() << "spans of " << span << ", keys " << testing::PrintToString(c.keys));
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(typing.written(), c.written);
        }
    }
}

// The same with each line's keys handed over at once, as the console
// hands over a line of a pipe.
TEST(ReadNumber, TakesAWholeLineOfKeysAsOneByOne)
{
    for (const entry_case& c : cases) {
        typed_keys typing{c.keys};
        typing.span = 64;
        std::optional<std::uint32_t> value = read_number(fake_port(typing), c.max_digits, c.max_value);
        SCOPED_TRACE(testing::Message() << "keys " << testing::PrintToString(c.keys));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(typing.written(), c.written);
    }
}

TEST(ReadNumber, StopsAtTheFirstEnter)
{
    typed_keys typing{"12\r34\r"};
    EXPECT_EQ(read_number(fake_port(typing), 5, 65535), 12u);
    EXPECT_EQ(typing.next, 3u);
}

TEST(ReadNumber, ReturnsNothingWhenTheKeysRunOut)
{
    for (const char* keys : {"", "12", "12\b"}) {
        typed_keys typing{keys};
        EXPECT_FALSE(read_number(fake_port(typing), 5, 65535).has_value()) << keys;
    }
}

} // namespace
