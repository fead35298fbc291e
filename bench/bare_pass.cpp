// A pass through a pipe with none of the console's work: the program's
// own formula and figures in a bare loop over lines of digits, which writes
// the program's bytes with no key rule, no port, no limit and no check. It
// takes only what bench/random_passes.sh makes: digits and line feeds,
// every entry within its limits, bits and colours enough for a screen
// size. bench/pass_cost.sh checks that it writes the program's bytes and
// sets its cost of one more pass beside the program's, against the same
// floor: the part of a pass that no way of reading keys and writing text
// takes away.
#include "calculator/formula.hpp"
#include "calculator/six_decimals.hpp"
#include "tests/support/expected_texts.hpp"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

char input[65536];
std::size_t input_size = 0, input_next = 0;
char output[65536];
std::size_t output_used = 0;
// More than one pass writes: the output goes once it has less room left.
constexpr std::size_t pass_room = 1024;

bool flush()
{
    for (std::size_t done = 0; done < output_used;) {
        ssize_t n = write(1, output + done, output_used - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    output_used = 0;
    return true;
}

// The next byte, or -1 at the end of the input; what is written goes out
// before each read, as the program's does.
int next_byte()
{
    if (input_next == input_size) {
        ssize_t n = flush() ? read(0, input, sizeof input) : -1;
        if (n <= 0)
            return -1;
        input_size = static_cast<std::size_t>(n);
        input_next = 0;
    }
    return static_cast<unsigned char>(input[input_next++]);
}

void put(const char* bytes, std::size_t size)
{
    std::memcpy(output + output_used, bytes, size);
    output_used += size;
}
void put(const std::string& text)
{
    put(text.data(), text.size());
}
template <std::size_t size_with_end> void put(const char (&literal)[size_with_end])
{
    put(literal, size_with_end - 1);
}
void put(const screenmem::printed_figure& figure)
{
    screenmem::write_figure(figure, output + output_used);
    output_used += figure.size;
}

// An entry's digits, echoed, up to its line feed; -1 at the end of the
// input.
long read_entry()
{
    long value = 0;
    for (int byte; (byte = next_byte()) != '\n';) {
        if (byte < 0)
            return -1;
        value = value * 10 + (byte - '0');
        output[output_used++] = static_cast<char>(byte);
    }
    return value;
}

void put_report(double size)
{
    screenmem::printed_figure figures[4];
    for (screenmem::printed_figure& figure : figures) {
        figure = screenmem::format_figure(size);
        size /= 1024;
    }
    put("\nIt takes ");
    put(figures[0]);
    put(" byte(s) to one screen.\n");
    const std::string ends[3] = {" kilobytes.\n", " megabytes.\n", " gigabytes.\n"};
    for (int line = 1; line < 4; ++line) {
        put("Or       ");
        std::size_t indent = screenmem::integer_digits(figures[0]) - screenmem::integer_digits(figures[line]);
        std::memset(output + output_used, ' ', indent);
        output_used += indent;
        put(figures[line]);
        put(ends[line - 1]);
    }
}

} // namespace

int main()
{
    const std::string* prompts[4] = {&expected::prompt_bits, &expected::prompt_colors, &expected::prompt_width, &expected::prompt_height};
    for (;;) {
        if (output_used > sizeof output - pass_room && !flush())
            return 1;
        long values[4];
        for (int entry = 0; entry < 4; ++entry) {
            put(*prompts[entry]);
            if ((values[entry] = read_entry()) < 0)
                return 1;
        }
        auto value = [&](int entry) { return static_cast<std::uint32_t>(values[entry]); };
        put_report(screenmem::bytes_per_screen(value(0), value(1), value(2), value(3)));
        put(expected::question);
        int answer = next_byte();
        if (answer < 0)
            return 1;
        output[output_used++] = static_cast<char>(answer);
        if (next_byte() != '\n')
            return 1;
        if (answer == 'n')
            return flush() ? 0 : 1;
    }
}
