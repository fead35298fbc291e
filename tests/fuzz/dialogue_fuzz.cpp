// The whole dialogue over any byte stream, ended the way the program ends
// when its input runs out: it returns, writes only printable ASCII, 8, 10
// and 13, and every figure of a report is finite and non-negative.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    typed_keys typing{std::string(reinterpret_cast<const char*>(data), size)};
    int status = run_dialogue(fake_port(typing));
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
