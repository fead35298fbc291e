// The terminal adapter's escape-sequence recognition over any byte stream:
// every key it lets through is a byte of the input, in order; control
// codes, ESC among them, bytes above 126 and the bytes 0x20-0x2F but $
// always come through; a
// dropped byte always belongs to a sequence begun by an ESC no more than
// longest_sequence bytes before it, with no control code between; and a
// whole CSI sequence leaves only its ESC.
#include "console/escape_sequences.hpp"

#include <cstdlib>
#include <vector>

using namespace screenmem;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool is_control_or_high(std::uint8_t byte)
{
    return byte < 0x20 || byte >= 0x7f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    escape_state state;
    std::size_t last_escape = 0;
    bool seen_escape = false;
    std::size_t dropped_since_escape = 0;
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t byte = data[i];
        std::optional<std::uint8_t> key = filter_escape_sequences(state, byte);
        if (key) {
            require(*key == byte);
        } else {
            // Only parameters and final bytes belong to a sequence: the
            // space and the intermediates but $ are keys.
            require(!is_control_or_high(byte) && (byte >= 0x30 || byte == '$'));
            require(seen_escape && i - last_escape <= longest_sequence);
            require(++dropped_since_escape <= longest_sequence);
        }
        if (is_control_or_high(byte)) {
            require(key.has_value());
            seen_escape = byte == key_escape;
            last_escape = i;
            dropped_since_escape = 0;
        }
    }
    // ESC [ 1 5 ; 2 ~ and the like: nothing but the ESC, whatever came before.
    const std::uint8_t sequence[] = {key_escape, '[', '1', '5', ';', '2', '~'};
    std::vector<std::uint8_t> keys;
    for (std::uint8_t byte : sequence)
        if (std::optional<std::uint8_t> key = filter_escape_sequences(state, byte))
            keys.push_back(*key);
    require(keys.size() == 1 && keys[0] == key_escape);
    return 0;
}
