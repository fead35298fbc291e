// The recognizer of a terminal's escape sequences, byte by byte.
#include "console/escape_sequences.hpp"

namespace screenmem {

namespace {

bool is_parameter(std::uint8_t byte)
{
    return byte >= 0x30 && byte <= 0x3f;
}

bool is_final(std::uint8_t byte)
{
    return (byte >= 0x40 && byte <= 0x7e) || byte == '$';
}

std::optional<std::uint8_t> drop(escape_state& state, bool sequence_ends)
{
    if (sequence_ends || ++state.dropped >= longest_sequence)
        state.place = escape_state::outside;
    return std::nullopt;
}

// Outside a sequence every byte is a key; ESC begins one.
std::optional<std::uint8_t> outside(escape_state& state, std::uint8_t byte)
{
    if (byte == key_escape)
        state = {escape_state::after_escape, 0};
    else
        state.place = escape_state::outside;
    return byte;
}

// ESC [ or ESC O and the parameters so far: one more, the end, or a key.
std::optional<std::uint8_t> in_parameters(escape_state& state, std::uint8_t byte)
{
    state.place = escape_state::parameters;
    if (is_parameter(byte) || is_final(byte))
        return drop(state, !is_parameter(byte));
    return outside(state, byte);
}

} // namespace

std::optional<std::uint8_t> filter_escape_sequences(escape_state& state, std::uint8_t byte)
{
    switch (state.place) {
    case escape_state::outside:
        return outside(state, byte);
    case escape_state::after_escape:
        if (byte == '[' || byte == 'O') {
            state.place = byte == '[' ? escape_state::csi_start : escape_state::parameters;
            return drop(state, false);
        }
        return outside(state, byte);
    case escape_state::csi_start:
        if (byte == '[') {
            state.place = escape_state::linux_key;
            return drop(state, false);
        }
        return in_parameters(state, byte);
    case escape_state::parameters:
        return in_parameters(state, byte);
    case escape_state::linux_key:
        if (byte >= 0x40 && byte <= 0x7e)
            return drop(state, true);
        return outside(state, byte);
    }
    return byte;
}

} // namespace screenmem
