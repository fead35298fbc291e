// The line rules of pipes: a line's keys taken eight bytes at a time give
// what the rules give byte by byte, keys and state alike.
#include "console/piped_lines.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace screenmem;

namespace {

struct keys_and_state {
    std::string keys;
    std::uint8_t flags;
};

// Byte by byte, up to and including the first key that is Enter.
keys_and_state byte_by_byte(line_state lines, const std::string& bytes)
{
    std::string keys;
    for (char byte : bytes)
        if (std::optional<std::uint8_t> key = piped_key(lines, static_cast<std::uint8_t>(byte))) {
            keys += static_cast<char>(*key);
            if (*key == key_enter)
                break;
        }
    return {keys, lines.flags};
}

// Lines of every length around the two words, with each kind of line end
// and DEL, from each state; where the quick way takes a line, it must give
// what byte by byte gives, and it must take every line of a plain state
// that ends within its sixteen bytes.
TEST(PipedLines, EightBytesAtATimeAsByByte)
{
    const char alphabet[] = {'0', '7', '9', 'y', '\n', '\r', '\x7f', '\b', ' ', '\x80', '\xff', '\0'};
    std::mt19937 random(20261220);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    for (int round = 0; round < 200000; ++round) {
        std::string bytes(plain_line_bytes_read, '5');
        // Mostly digits, with a few of the others, so that lines of every
        // length come up.
        for (char& byte : bytes)
            if (random() % 4 == 0)
                byte = alphabet[pick(random)];
        line_state lines;
        lines.flags = static_cast<std::uint8_t>(random() % 8);
        keys_and_state wanted = byte_by_byte(lines, bytes);
        std::uint8_t keys[plain_line_bytes_read];
        line_state quick = lines;
        std::size_t count = plain_line_keys(quick, bytes.data(), bytes.size(), keys);
        bool plain = (lines.flags & (line_state::after_carriage_return | line_state::dropping)) == 0;
        bool ends = bytes.find_first_of("\r\n") != std::string::npos;
        SCOPED_TRACE(testing::Message() << "flags " << int{lines.flags} << " bytes " << testing::PrintToString(bytes));
        ASSERT_EQ(count > 0, plain && ends);
        if (count == 0) {
            EXPECT_EQ(quick.flags, lines.flags) << "nothing done";
            continue;
        }
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(keys), count), wanted.keys);
        EXPECT_EQ(quick.flags, wanted.flags);
    }
}

// Fewer bytes read than the quick way reads, a line end among them or
// not: it does nothing, and piped_key takes them.
TEST(PipedLines, TheQuickWayNeedsAllTheBytesItReads)
{
    const std::string bytes(plain_line_bytes_read, '\n');
    for (std::size_t available = 0; available < plain_line_bytes_read; ++available) {
        line_state lines;
        std::uint8_t keys[plain_line_bytes_read];
        EXPECT_EQ(plain_line_keys(lines, bytes.data(), available, keys), 0u) << available << " bytes read";
        EXPECT_EQ(lines.flags, line_state{}.flags);
    }
}

} // namespace
