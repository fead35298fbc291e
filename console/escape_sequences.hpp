// A terminal's editing and function keys arrive as escape sequences, some
// with digits in them (Delete is ESC [ 3 ~, F5 ESC [ 1 5 ~): taken code by
// code they would type numbers nobody typed. This turns each sequence into
// the one key Escape, which the calculator ignores.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr std::uint8_t key_escape = 27;
// A sequence longer than this is not one: what follows counts as keys.
inline constexpr std::uint8_t longest_sequence = 16;

// Where the bytes read so far stand; kept from one read to the next, since
// a sequence may arrive split.
struct escape_state {
    enum { outside, after_escape, csi_start, csi, ss3, linux_key } place = outside;
    std::uint8_t dropped = 0;
};

// The key that byte makes, or empty when it belongs to a sequence:
// ESC is Escape at once; CSI (ESC [, parameter and intermediate bytes,
// one final byte), SS3 (ESC O and one byte) and the Linux console's
// ESC [ [ and a letter are dropped after it. A control code, or a byte
// above 126, ends a sequence and is a key of its own.
std::optional<std::uint8_t> filter_escape_sequences(escape_state& state, std::uint8_t byte);
