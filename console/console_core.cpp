#include "console/adapter.hpp"
#include "console/console.hpp"

#include <cstring>

namespace {

constexpr std::uint8_t line_feed = 10;

bool console_keys = false;

// Input: bytes read ahead, and the line-end state of a pipe or file.
char input[4096];
std::size_t input_size = 0;
std::size_t input_next = 0;
bool input_ended = false;
bool last_was_carriage_return = false;
bool dropping_line = false;
bool line_pending = false;

// Output waits here until the program is about to wait for a key.
char output[4096];
std::size_t output_size = 0;
bool write_failed = false;

// From a pipe or a file a line end of any kind (CR, LF, CR LF) is one
// Enter, and once an answer has been taken the rest of its line goes. Every
// line end, of a dropped line too, ends the pending line; the end of the
// input ends a last line only when something came after the last line
// end. DEL is Backspace, as on a terminal.
std::optional<std::uint8_t> next_piped_key()
{
    for (;;) {
        std::optional<std::uint8_t> byte = next_byte();
        if (!byte) {
            if (!line_pending || dropping_line)
                return byte;
            line_pending = false;
            return key_enter_code;
        }
        bool after_carriage_return = last_was_carriage_return;
        last_was_carriage_return = *byte == key_enter_code;
        if (*byte == line_feed && after_carriage_return)
            continue;
        bool line_end = *byte == line_feed || *byte == key_enter_code;
        line_pending = !line_end;
        if (dropping_line) {
            dropping_line = !line_end;
            continue;
        }
        if (line_end)
            return key_enter_code;
        return *byte == key_delete_code ? key_backspace_code : *byte;
    }
}

// Anything that is not printable shows as "?", so that the erase that
// follows a rejected key puts the line back exactly.
void echo(std::uint8_t key)
{
    char shown = key >= 32 && key < 127 ? static_cast<char>(key) : '?';
    write_output(&shown, 1);
}

std::optional<std::uint8_t> read_key(void* /*context*/, bool with_echo)
{
    std::optional<std::uint8_t> key = console_keys ? console_key() : next_piped_key();
    if (key && with_echo)
        echo(*key);
    return key;
}

void write_text(void* /*context*/, const char* bytes, std::size_t size)
{
    write_output(bytes, size);
}

void answer_taken(void* /*context*/)
{
    if (!console_keys)
        dropping_line = true;
}

// What does not fit goes out a bufferful at a time. Kept out of line, so
// that the usual short write stays a copy.
[[gnu::noinline]] void write_in_parts(const char* bytes, std::size_t size)
{
    while (size > 0) {
        if (output_size == sizeof output)
            flush_output();
        std::size_t room = sizeof output - output_size;
        std::size_t part = size < room ? size : room;
        std::memcpy(output + output_size, bytes, part);
        output_size += part;
        bytes += part;
        size -= part;
    }
}

} // namespace

void use_console_keys(bool console)
{
    console_keys = console;
}

bool flush_output()
{
    // Text that print put straight into the buffer is seen here.
    if (console_keys && !write_failed)
        note_console_output(output, output_size);
    if (!write_failed && output_size > 0)
        write_failed = !write_all_output(output, output_size);
    output_size = 0;
    return !write_failed;
}

void write_output(const char* bytes, std::size_t size)
{
    if (write_failed)
        return;
    if (size > sizeof output - output_size) {
        write_in_parts(bytes, size);
        return;
    }
    std::memcpy(output + output_size, bytes, size);
    output_size += size;
}

// Everything written so far is on the screen before the program waits.
std::optional<std::uint8_t> next_byte()
{
    if (input_next == input_size) {
        if (!flush_output() || input_ended)
            return std::nullopt;
        input_size = read_input(input, sizeof input);
        input_next = 0;
        if (input_size == 0) {
            input_ended = true;
            return std::nullopt;
        }
    }
    return static_cast<std::uint8_t>(input[input_next++]);
}

keyboard console_keyboard()
{
    return keyboard{nullptr, read_key, write_text, answer_taken, output, sizeof output, &output_size};
}

int console_close(int status)
{
    if (status != 0)
        write_output("\n", 1);
    flush_output();
    return close_adapter(status, write_failed);
}
