// The whole dialogue over any byte stream, its keys handed over in spans
// of any size, ended the way the program ends when its input runs out: it
// returns, writes the same text as with the keys one at a time, only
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

// The first byte chooses how many keys the port hands over at a time
// without echo, 1 to 256; the same keys one at a time are the oracle.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    typed_keys typing{std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
    typing.span = 1 + data[0];
    int status = run_dialogue(fake_port(typing));
    typed_keys one_by_one{typing.keys};
    one_by_one.span = 1;
    require(run_dialogue(fake_port(one_by_one)) == status && one_by_one.written() == typing.written());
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
