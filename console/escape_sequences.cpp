#include "console/escape_sequences.hpp"

namespace {

bool is_control_or_high(std::uint8_t byte)
{
    return byte < 0x20 || byte >= 0x7f;
}

bool is_parameter_or_intermediate(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x3f;
}

std::optional<std::uint8_t> drop(escape_state& state, bool sequence_ends)
{
    if (sequence_ends || ++state.dropped >= longest_sequence)
        state.place = escape_state::outside;
    return std::nullopt;
}

} // namespace

std::optional<std::uint8_t> filter_escape_sequences(escape_state& state, std::uint8_t byte)
{
    if (state.place != escape_state::outside && is_control_or_high(byte))
        state.place = escape_state::outside;
    switch (state.place) {
    case escape_state::outside:
        if (byte == key_escape)
            state = {escape_state::after_escape, 0};
        return byte;
    case escape_state::after_escape:
        if (byte == '[' || byte == 'O') {
            state.place = byte == '[' ? escape_state::csi_start : escape_state::ss3;
            return drop(state, false);
        }
        state.place = escape_state::outside;
        return byte;
    case escape_state::csi_start:
        if (byte == '[') {
            state.place = escape_state::linux_key;
            return drop(state, false);
        }
        state.place = escape_state::csi;
        return drop(state, !is_parameter_or_intermediate(byte));
    case escape_state::csi:
        return drop(state, !is_parameter_or_intermediate(byte));
    case escape_state::ss3:
    case escape_state::linux_key:
        return drop(state, true);
    }
    return byte;
}
