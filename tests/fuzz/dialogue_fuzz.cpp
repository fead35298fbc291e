// The whole dialogue over any byte stream, through a port of any buffer
// size up to the console's own, ended the way the program ends when its
// input runs out: it returns, writes nothing beyond the buffer's room,
// the same text as through a port of the console's own size, only
// printable ASCII, 8, 10 and 13, and every figure of a report is finite
// and non-negative.
#include "calculator/dialogue.hpp"
#include "tests/calculator/fake_port.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace screenmem;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void check_figure(const char* text)
{
    while (*text == ' ')
        ++text;
    require(*text >= '0' && *text <= '9');
    double figure = std::strtod(text, nullptr);
    require(std::isfinite(figure) && figure >= 0);
}

} // namespace

// The first byte chooses the port's buffer: odd, as large as the
// console's own, where a report fits whole; even, 1 to 128 bytes.
// The console keeps its output at the default room.
constexpr std::size_t console_buffer = text_output{}.capacity;
static_assert(console_buffer <= typed_keys::largest_capacity);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    typed_keys typing{std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
    typing.capacity = data[0] % 2 == 1 ? console_buffer : 1 + data[0] / 2;
    int status = run_dialogue(fake_port(typing));
    require(!typing.overrun);
    typed_keys whole{typing.keys};
    whole.capacity = console_buffer;
    require(run_dialogue(fake_port(whole)) == status && whole.written() == typing.written());
    require(status == 0 || status == 1);
    if (status == 0)
        require(typing.next > 0 && std::strchr("Nn", typing.keys[typing.next - 1]) != nullptr);
    else
        require(typing.next == typing.keys.size());
    for (char c : typing.written())
        require((c >= 32 && c < 127) || c == 8 || c == 10 || c == 13);
    const std::string& out = typing.written();
    for (std::size_t at = out.find("It takes"); at != std::string::npos; at = out.find("It takes", at + 1))
        check_figure(out.c_str() + at + 8);
    for (std::size_t at = out.find("\nOr "); at != std::string::npos; at = out.find("\nOr ", at + 1))
        check_figure(out.c_str() + at + 3);
    return 0;
}
