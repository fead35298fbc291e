// A terminal's editing and function keys arrive as escape sequences, some
// with digits in them (Delete is ESC [ 3 ~, F5 ESC [ 1 5 ~): taken code by
// code they would type numbers nobody typed. This turns each sequence into
// the one key Escape, which the calculator ignores.
#pragma once

#include <cstdint>
#include <optional>

namespace screenmem {

inline constexpr std::uint8_t key_escape = 27;
// A sequence longer than this, counted in the bytes after its ESC, is not
// one: what follows counts as keys.
inline constexpr std::uint8_t longest_sequence = 16;

// Where the bytes read so far stand; kept from one read to the next, since
// a sequence may arrive split.
struct escape_state {
    enum { outside, after_escape, csi_start, parameters, linux_key } place = outside;
    std::uint8_t dropped = 0;
};

// The key that byte makes, or empty when it belongs to a sequence. ESC is
// Escape at once. After ESC [ or ESC O, bytes 0x30-0x3F are parameters and
// one final byte, 0x40-0x7E or the $ that ends rxvt's shifted keys, ends
// the sequence; the Linux console's ESC [ [ takes one final byte. Any
// other byte ends the sequence unfinished and is a key of its own, so
// that no key a terminal sends swallows the digits typed after it.
std::optional<std::uint8_t> filter_escape_sequences(escape_state& state, std::uint8_t byte);

} // namespace screenmem
