// The dialogue: one pass of four prompts, the report and the question.
#include "calculator/dialogue.hpp"

#include "calculator/entry.hpp"
#include "calculator/formula.hpp"
#include "calculator/six_decimals.hpp"

#include <cstring>

namespace screenmem {

namespace {

// A string literal with its length.
struct fixed_text {
    const char* text;
    std::size_t size;
    template <std::size_t size_with_end>
    consteval fixed_text(const char (&literal)[size_with_end]) // NOLINT(google-explicit-constructor): a literal is a fixed text
        : text(literal), size(size_with_end - 1)
    {
    }
};

void write_text(const console_port& port, fixed_text text)
{
    write_text(port, text.text, text.size);
}

struct field {
    fixed_text prompt;
    std::uint32_t max_digits;
    std::uint32_t max_value;
};

// The prompts are padded to one width so that the four entries begin in
// one column.
constexpr field fields[4] = {
    {"\nNumber of bits in a word         (2-64)      :", 2, 64},
    {"\nMax. number of colors in a pixel (2-33554432):", 8, 33554432},
    {"\nNumber of pixels in x-axis       (1-65535)   :", 5, 65535},
    {"\nNumber of pixels in y-axis       (1-65535)   :", 5, 65535},
};

constexpr fixed_text no_screen_size = "\nNo screen size: a word needs at least 1 bit and a pixel at least 2 colors.\n";
constexpr fixed_text question = "Do you wish to repeat it again?";

// Every rejected key is echoed, then erased before the next one is read.
std::optional<std::uint8_t> read_answer(const console_port& port)
{
    bool erase = false;
    for (;;) {
        if (erase)
            write_text(port, erase_text, sizeof erase_text);
        key_span keys = port.read_keys(port.context, true);
        if (keys.count == 0)
            return std::nullopt;
        erase = true;
        if (is_answer_key(keys.first[0]))
            return keys.first[0];
    }
}

struct screen_entries {
    std::uint32_t word_bits;
    std::uint32_t colors;
    std::uint32_t width;
    std::uint32_t height;
};

std::optional<screen_entries> read_entries(const console_port& port)
{
    std::uint32_t values[4];
    // Unrolled, so that each entry gets its limits as constants.
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        write_text(port, fields[i].prompt);
        std::optional<std::uint32_t> value = read_number(port, fields[i].max_digits, fields[i].max_value);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return screen_entries{values[0], values[1], values[2], values[3]};
}

// No bits in a word, or fewer than two colours, give no finite number of
// words: the formula would divide by zero or take the logarithm of 0.
bool has_screen_size(const screen_entries& screen)
{
    return screen.word_bits != 0 && screen.colors >= 2;
}

// The first line's figure stands after "It takes ", each unit line's
// after "Or" and the same width of spaces, so that the decimal points
// stand in one column.
constexpr fixed_text size_line_start = "\nIt takes ";
constexpr fixed_text size_line_end = " byte(s) to one screen.\n";
constexpr fixed_text unit_line_start = "Or       ";
static_assert(unit_line_start.size == size_line_start.size - 1, "the unit lines' figures start in the first line's column");
// A unit line's indent is written whole, and its figure over the rest.
constexpr fixed_text indent = "                ";
static_assert(indent.size >= widest_integer_digits - 1, "a unit line's widest indent");
constexpr fixed_text kilobytes = " kilobytes.\n", megabytes = " megabytes.\n", gigabytes = " gigabytes.\n";

// The widest report: each text, with a whole indent and a figure's whole
// room. The report is written into a room of this size, which then needs
// no test as it is written.
constexpr std::size_t report_room = size_line_start.size + six_decimals_size + size_line_end.size +
                                    3 * (unit_line_start.size + indent.size + six_decimals_size) + kilobytes.size + megabytes.size +
                                    gigabytes.size;

char* put(char* at, fixed_text text)
{
    std::memcpy(at, text.text, text.size);
    return at + text.size;
}

char* put(char* at, const printed_figure& figure)
{
    write_figure(figure, at);
    return at + figure.size;
}

// One unit line, its figure under the first line's decimal point.
char* put_unit_line(char* at, const printed_figure& unit_figure, std::uint8_t reference_digits, fixed_text unit)
{
    at = put(at, unit_line_start);
    put(at, indent);
    at += reference_digits - integer_digits(unit_figure);
    return put(put(at, unit_figure), unit);
}

} // namespace

// Each figure is formatted once: the same text gives the digits it is
// aligned by and what is printed. All four are formatted before the first
// line is printed: each depends on the screen size alone, so they are
// worked out side by side, and no line's indent waits for the figures of
// the lines before it. The report goes to the port in one write.
void print_report(const console_port& port, double screen_size)
{
    printed_figure size_figure = format_figure(screen_size);
    // The unit value is divided in place, once a line. Dividing by a power
    // of two is exact: the lines show the size divided by 1024, 1048576
    // and 1073741824.
    constexpr float divisor = 1024.0f;
    double unit_value = screen_size;
    unit_value /= divisor;
    printed_figure kilobyte_figure = format_figure(unit_value);
    unit_value /= divisor;
    printed_figure megabyte_figure = format_figure(unit_value);
    unit_value /= divisor;
    printed_figure gigabyte_figure = format_figure(unit_value);
    std::uint8_t reference_digits = integer_digits(size_figure);
    char text[report_room];
    char* at = put(put(put(text, size_line_start), size_figure), size_line_end);
    at = put_unit_line(at, kilobyte_figure, reference_digits, kilobytes);
    at = put_unit_line(at, megabyte_figure, reference_digits, megabytes);
    at = put_unit_line(at, gigabyte_figure, reference_digits, gigabytes);
    write_text(port, text, static_cast<std::size_t>(at - text));
}

int run_dialogue(const console_port& port)
{
    for (;;) {
        std::optional<screen_entries> screen = read_entries(port);
        if (!screen)
            return 1;
        if (has_screen_size(*screen))
            print_report(port, bytes_per_screen(screen->word_bits, screen->colors, screen->width, screen->height));
        else
            write_text(port, no_screen_size);
        write_text(port, question);
        std::optional<std::uint8_t> answer = read_answer(port);
        if (!answer)
            return 1;
        port.drop_rest_of_line(port.context);
        if (*answer == 'N' || *answer == 'n')
            return 0;
    }
}

} // namespace screenmem
