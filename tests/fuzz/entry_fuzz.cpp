// read_number over any key stream, with the limits of one of the four
// fields: it returns at most max_value, the digits left on screen spell
// what it returns, they never number more than max_digits, it writes
// nothing but digits and the erase 8 32 8, and with its keys handed over
// in spans of 1 to 64 the same text and value as one key at a time.
#include "calculator/entry.hpp"
#include "tests/calculator/fake_port.hpp"

#include <cstdlib>
#include <string>

using namespace screenmem;

namespace {

struct limits {
    std::uint32_t max_digits, max_value;
};
constexpr limits fields[4] = {{2, 64}, {8, 33554432}, {5, 65535}, {5, 65535}};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Replays the output as a screen would show it.
std::string screen_of(const std::string& written, std::uint32_t max_digits)
{
    std::string screen;
    for (std::size_t i = 0; i < written.size();) {
        if (written[i] >= '0' && written[i] <= '9') {
            screen += written[i++];
            require(screen.size() <= max_digits);
        } else {
            require(written.compare(i, 3, "\b \b") == 0 && !screen.empty());
            screen.pop_back();
            i += 3;
        }
    }
    return screen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const limits& field = fields[data[0] % 4];
    typed_keys typing{std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
    // The rest of the first byte chooses spans of 1 to 64 keys.
    typing.span = 1 + data[0] / 4;
    std::optional<std::uint32_t> value = read_number(fake_port(typing), field.max_digits, field.max_value);
    typed_keys one_by_one{typing.keys};
    one_by_one.span = 1;
    require(read_number(fake_port(one_by_one), field.max_digits, field.max_value) == value && one_by_one.written() == typing.written());
    std::string screen = screen_of(typing.written(), field.max_digits);
    if (!value) {
        require(typing.next == typing.keys.size() && typing.keys.find('\r') == std::string::npos);
        return 0;
    }
    require(typing.keys[typing.next - 1] == '\r');
    require(*value <= field.max_value);
    require(std::strtoul(screen.empty() ? "0" : screen.c_str(), nullptr, 10) == *value);
    return 0;
}
