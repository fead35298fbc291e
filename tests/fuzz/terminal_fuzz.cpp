// The console core on a terminal's byte stream, with the real dialogue,
// against a model: any bytes (escape sequences, the erase key, DEL), in
// reads of any size, a continue that loses the line before any read, and a
// write that fails at any byte. The transcript must be the dialogue's own
// for the keys that the model of the terminal rules makes of the bytes,
// fed through the calculator's test port: with each continue's line
// written again where it came, a newline at the end when the input ran out,
// and cut where the write failed.
#include "calculator/dialogue.hpp"
#include "console/console.hpp"
#include "tests/calculator/fake_port.hpp"
#include "tests/console/fake_platform.hpp"

#include <cstdlib>
#include <string>

using namespace screenmem;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool continues_sequence(unsigned char byte)
{
    return byte >= '0' && byte <= '?';
}

bool ends_sequence(unsigned char byte)
{
    return (byte >= '@' && byte <= '~') || byte == '$';
}

// How many bytes after an ESC the sequence takes, whole: ESC [ or ESC O,
// then parameters and one final byte; the Linux console's ESC [ [ and one
// letter; never more than 16. A byte that fits none of these is not taken.
std::size_t sequence_after_escape(const std::string& bytes, std::size_t from)
{
    constexpr std::size_t longest = longest_sequence;
    auto at = [&](std::size_t i) { return from + i < bytes.size() ? static_cast<unsigned char>(bytes[from + i]) : -1; };
    if (at(0) != '[' && at(0) != 'O')
        return 0;
    if (at(0) == '[' && at(1) == '[')
        return at(2) >= '@' && at(2) <= '~' ? 3 : 2;
    std::size_t taken = 1;
    while (taken < longest && from + taken < bytes.size()) {
        unsigned char byte = static_cast<unsigned char>(bytes[from + taken]);
        if (continues_sequence(byte)) {
            ++taken;
        } else {
            taken += ends_sequence(byte) ? 1 : 0;
            break;
        }
    }
    return taken < longest ? taken : longest;
}

// The keys of a terminal's bytes: a sequence is the one key Escape, DEL
// and the erase key are Backspace, every other byte is its own key.
std::string model_keys(const std::string& bytes, int erase_key)
{
    std::string keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        keys += byte == 0x7f || byte == erase_key ? '\b' : static_cast<char>(byte);
        if (byte == 0x1b)
            i += sequence_after_escape(bytes, i + 1);
    }
    return keys;
}

// The line on screen behind the last newline, up to the cursor, as a
// teletype draws the text: 8 moves back one column.
std::string line_on_screen(const std::string& text)
{
    std::size_t start = text.rfind('\n');
    std::string line;
    std::size_t cursor = 0;
    for (std::size_t i = start == std::string::npos ? 0 : start + 1; i < text.size(); ++i) {
        if (text[i] == '\b') {
            cursor -= cursor > 0 ? 1 : 0;
            continue;
        }
        // The console keeps a line of up to 256 characters.
        if (cursor == 256)
            continue;
        if (cursor < line.size())
            line[cursor] = text[i];
        else
            line += text[i];
        ++cursor;
    }
    return line.substr(0, cursor);
}

struct console_run {
    std::string written;
    std::vector<std::size_t> continued_at;
    int status;
};

console_run run_console(const fake_platform& setup)
{
    the_platform() = setup;
    console_session session;
    console_open(session);
    int status = console_close(session, run_dialogue(console_port_of(session)));
    return {the_platform().written, the_platform().continued_at, status};
}

} // namespace

// Bytes 0 to 4 set the run: the read size (1 to 64, or 4096); the erase
// key (none, #, DEL or BS) and how many reads apart the continues may
// come; two bytes of which of those reads a continue comes before; and
// where the write fails (none where the byte is 255).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    fake_platform setup;
    setup.kind = input_kind::terminal;
    setup.read_size = data[0] == 255 ? 4096 : 1 + data[0] % 64;
    const int erase_keys[] = {-1, '#', 0x7f, 0x08};
    setup.erase_key = erase_keys[data[1] % 4];
    const std::size_t apart = 1 + data[1] / 4 % 8;
    for (std::size_t bit = 0; bit < 16; ++bit)
        if (((data[2] | data[3] << 8) >> bit & 1) != 0)
            setup.continues_before.insert(bit * apart);
    std::size_t fails_at = data[4] == 255 ? std::string::npos : std::size_t{data[4]} * 16;
    setup.input.assign(reinterpret_cast<const char*>(data) + 5, size - 5);

    // The dialogue on the model's keys, through the calculator's port.
    typed_keys typing{model_keys(setup.input, setup.erase_key)};
    int dialogue_status = run_dialogue(fake_port(typing));
    std::string wanted = typing.written() + (dialogue_status != 0 ? "\n" : "");

    // Each continue's line written again where it came, taken out again.
    console_run run = run_console(setup);
    std::string written = run.written;
    std::string without_continues;
    std::size_t from = 0;
    for (std::size_t at : run.continued_at) {
        without_continues += written.substr(from, at - from);
        std::string again = "\n" + line_on_screen(written.substr(0, at));
        require(written.compare(at, again.size(), again) == 0);
        from = at + again.size();
    }
    without_continues += written.substr(from);
    require(without_continues == wanted);
    require(run.status == dialogue_status);

    // The same run with a write that fails: the text up to that byte, and
    // status 1 where it came before the end.
    if (fails_at != std::string::npos) {
        setup.fails_at = fails_at;
        console_run failed = run_console(setup);
        require(failed.written == written.substr(0, fails_at));
        require(failed.status == (fails_at < written.size() ? 1 : run.status));
    }
    return 0;
}
