// Keys from a pipe or a file: one entry per line. A line end of any kind
// (LF, CR, CR LF; LF CR is two) is one Enter, and once an answer has been
// taken the rest of its line goes, its line end with it. The end of the
// input ends a last line only when something came after the last line
// end. DEL is Backspace, as on a terminal.
#pragma once

#include "calculator/console_port.hpp"
#include "console/platform.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace screenmem {

// Where the lines stand.
struct line_state {
    static constexpr std::uint8_t after_carriage_return = 1;
    static constexpr std::uint8_t dropping = 2;
    // Something came after the last line end.
    static constexpr std::uint8_t pending = 4;
    std::uint8_t flags = 0;
};

namespace piped_lines_detail {

inline constexpr std::uint8_t line_feed = 10;
inline constexpr std::uint8_t carriage_return = 13;

inline constexpr std::uint64_t each_byte(std::uint8_t byte)
{
    return 0x0101010101010101 * byte;
}

// The top bit of each byte of word that is 0, and no other bit: no carry
// crosses a byte.
inline constexpr std::uint64_t zero_byte_mask(std::uint64_t word)
{
    constexpr std::uint64_t low_seven = each_byte(0x7f);
    return ~(((word & low_seven) + low_seven) | word | low_seven);
}

// The eight keys of eight bytes of a line in the plain state, as piped_key
// makes them (a line end is Enter, DEL Backspace), and the top bit of each
// line end's byte.
struct eight_keys {
    std::uint64_t keys;
    std::uint64_t line_ends;
};
inline constexpr eight_keys plain_keys(std::uint64_t bytes)
{
    std::uint64_t line_feeds = zero_byte_mask(bytes ^ each_byte(line_feed));
    std::uint64_t carriage_returns = zero_byte_mask(bytes ^ each_byte(carriage_return));
    std::uint64_t deletes = zero_byte_mask(bytes ^ each_byte(delete_key));
    // Each byte turned into its key by the bits that differ.
    std::uint64_t keys = bytes ^ (line_feeds >> 7) * (line_feed ^ key_enter) ^ (deletes >> 7) * (delete_key ^ key_backspace);
    return {keys, line_feeds | carriage_returns};
}

} // namespace piped_lines_detail

// The key that byte makes, or empty when it makes none. Inline: every byte
// of a pipe that the quick way of a whole line does not take passes here.
inline std::optional<std::uint8_t> piped_key(line_state& lines, std::uint8_t byte)
{
    using namespace piped_lines_detail;
    const bool after_carriage_return = (lines.flags & line_state::after_carriage_return) != 0;
    const bool dropping = (lines.flags & line_state::dropping) != 0;
    // The LF of a CR LF makes nothing and changes nothing else.
    if (byte == line_feed && after_carriage_return) {
        lines.flags = static_cast<std::uint8_t>(lines.flags & ~line_state::after_carriage_return);
        return std::nullopt;
    }
    const bool line_end = byte == line_feed || byte == carriage_return;
    // Every line end, of a dropped line too, ends the pending line.
    lines.flags = static_cast<std::uint8_t>((byte == carriage_return ? line_state::after_carriage_return : 0) |
                                            (line_end ? 0 : line_state::pending) | (dropping && !line_end ? line_state::dropping : 0));
    if (dropping)
        return std::nullopt;
    if (line_end)
        return key_enter;
    return byte == delete_key ? key_backspace : byte;
}

// How many bytes plain_line_keys reads, and so must have been read, and
// how many keys it may store at keys.
inline constexpr std::size_t plain_line_bytes_read = 16;

// A line's keys, eight bytes at a time, where the state is plain (neither
// after a CR nor dropping), at least plain_line_bytes_read bytes were read
// (available) and the line ends within them: every byte then makes its
// key, and the line's end the last. Returns how many bytes, and keys, the
// line has; 0, with nothing done, where this does not hold and piped_key
// must take them one by one. The same keys and state as piped_key gives:
// the test compares the two. On a little-endian processor only, where the
// first byte is the lowest.
inline std::size_t plain_line_keys(line_state& lines, const char* bytes, std::size_t available, std::uint8_t* keys)
{
    using namespace piped_lines_detail;
    if constexpr (std::endian::native != std::endian::little)
        return 0;
    if (available < plain_line_bytes_read || (lines.flags & (line_state::after_carriage_return | line_state::dropping)) != 0)
        return 0;
    std::uint64_t first_bytes = 0;
    std::memcpy(&first_bytes, bytes, 8);
    eight_keys first = plain_keys(first_bytes);
    std::memcpy(keys, &first.keys, 8);
    std::size_t line_end = 0;
    if (first.line_ends != 0) {
        line_end = static_cast<std::size_t>(std::countr_zero(first.line_ends)) / 8;
    } else {
        // Longer lines, up to 16 bytes: the second eight.
        std::uint64_t last_bytes = 0;
        std::memcpy(&last_bytes, bytes + 8, 8);
        eight_keys last = plain_keys(last_bytes);
        if (last.line_ends == 0)
            return 0;
        std::memcpy(keys + 8, &last.keys, 8);
        line_end = 8 + static_cast<std::size_t>(std::countr_zero(last.line_ends)) / 8;
    }
    lines.flags = bytes[line_end] == carriage_return ? line_state::after_carriage_return : 0;
    return line_end + 1;
}

// At the end of the input: Enter for a last line without a line end, or
// empty.
std::optional<std::uint8_t> piped_end(line_state& lines);
// The answer was taken: the rest of its line goes.
inline void drop_rest_of_line(line_state& lines)
{
    lines.flags |= line_state::dropping;
}

} // namespace screenmem
