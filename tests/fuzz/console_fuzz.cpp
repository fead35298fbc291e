// The console core over any piped input, in reads of any size, against a
// model of the line rules written another way: by whole lines. Every key
// the core gives is the model's, in order, and nothing more; an answer y
// drops the rest of its line.
#include "console/console.hpp"
#include "tests/console/fake_platform.hpp"

#include <cstdlib>
#include <string>
#include <vector>

using namespace screenmem;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct line {
    std::string text;
    bool ended;
};

// CR LF, CR and LF each end a line.
std::vector<line> lines_of(const std::string& input)
{
    std::vector<line> lines;
    std::string text;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] != '\n' && input[i] != '\r') {
            text += input[i];
            continue;
        }
        if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n')
            ++i;
        lines.push_back({text, true});
        text.clear();
    }
    if (!text.empty())
        lines.push_back({text, false});
    return lines;
}

// The harness reads the first key of each line with echo, as the dialogue
// reads an answer, and the rest of the line without, as it reads an entry.
std::string model_keys(const std::string& input)
{
    std::string keys;
    for (const line& each : lines_of(input)) {
        if (!each.text.empty() && each.text[0] == 'y') {
            keys += 'y';
            continue;
        }
        for (char c : each.text)
            keys += c == '\x7f' ? '\b' : c;
        keys += '\r';
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fake_platform setup;
    setup.read_size = 1 + data[0] % 64;
    setup.input.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    the_platform() = setup;
    console_session session;
    console_open(session);
    console_port port = console_port_of(session);
    std::string keys;
    bool line_start = true;
    for (;;) {
        key_span span = port.read_keys(port.context, line_start);
        if (span.count == 0)
            break;
        require(!line_start || span.count == 1);
        for (std::size_t i = 0; i < span.count; ++i) {
            // Nothing after an Enter: the entry that takes it has ended.
            require(i + 1 == span.count || span.first[i] != key_enter);
            keys += static_cast<char>(span.first[i]);
        }
        std::uint8_t last = span.first[span.count - 1];
        if (line_start && last == 'y')
            port.drop_rest_of_line(port.context);
        line_start = last == key_enter || (line_start && last == 'y');
    }
    require(keys == model_keys(setup.input));
    require(console_close(session, 1) == 1);
    return 0;
}
