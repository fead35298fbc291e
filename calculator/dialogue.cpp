// The dialogue: one pass of four prompts, the report and the question.
#include "calculator/dialogue.hpp"

#include "calculator/entry.hpp"
#include "calculator/formula.hpp"
#include "calculator/print.hpp"

namespace screenmem {

namespace {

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
            print(*port.output, erase_format, key_backspace, key_backspace);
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
    // Unrolled, so that each prompt's length is known where it is copied.
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        print(*port.output, "%s", fields[i].prompt);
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

// One unit line, printed under the first line's decimal point. Always
// inline, so that the compiler knows the pieces of each line's format
// where it copies them.
template <typename Run>
[[gnu::always_inline]] constexpr void print_unit_line(text_output& output, Run& run, const printed_figure& unit_figure,
                                                      std::uint8_t reference_digits, format_for<printed_figure> format)
{
    auto indent = static_cast<std::uint8_t>(reference_digits - integer_digits(unit_figure));
    print(output, run, "%s", "Or       ");
    for (std::uint8_t space = 0; space < indent; ++space)
        print(output, run, "%s", " ");
    print(output, run, format, unit_figure);
}

struct report_figures {
    printed_figure size;
    printed_figure kilobytes;
    printed_figure megabytes;
    printed_figure gigabytes;
};

// The report's lines, for either kind of run, or counted. Always inline,
// so that the compiler knows the pieces of each text where it copies
// them: each line's format is written here.
template <typename Run>
[[gnu::always_inline]] constexpr void print_report_lines(text_output& output, Run& run, const report_figures& figures)
{
    std::uint8_t reference_digits = integer_digits(figures.size);
    print(output, run, "%s", "\nIt takes");
    print(output, run, " %lf ", figures.size);
    print(output, run, "%s", "byte(s) to one screen.\n");
    print_unit_line(output, run, figures.kilobytes, reference_digits, "%lf kilobytes.\n");
    print_unit_line(output, run, figures.megabytes, reference_digits, "%lf megabytes.\n");
    print_unit_line(output, run, figures.gigabytes, reference_digits, "%lf gigabytes.\n");
}

// The most that a report writes: its lines counted with the widest
// indents, a size of the most integer digits (14) and unit figures of the
// fewest (1), each figure by the whole room it is written into.
constexpr std::size_t report_room = [] {
    constexpr printed_figure widest_size{0, 0, 14 + 7};
    constexpr printed_figure narrowest_unit{0, 0, 1 + 7};
    text_output nowhere{};
    room_count count;
    print_report_lines(nowhere, count, {widest_size, narrowest_unit, narrowest_unit, narrowest_unit});
    return count.size;
}();

} // namespace

// Each figure is formatted once: the same text gives the digits it is
// aligned by and what is printed. All four are formatted before the first
// line is printed: each depends on the screen size alone, so they are
// worked out side by side, and no line's indent waits for the figures of
// the lines before it. The report is one run of outputs, whose room is
// made sure of once where the buffer has it.
void print_report(const console_port& port, double screen_size)
{
    printed_figure size_figure = format_figure(screen_size);
    // The unit value is divided in place, once a line. Dividing by a power
    // of two is exact: the lines show the size divided by 1024, 1048576
    // and 1073741824.
    constexpr float divisor = 1024.0f;
    double unit_value = screen_size;
    unit_value /= divisor;
    printed_figure kilobytes = format_figure(unit_value);
    unit_value /= divisor;
    printed_figure megabytes = format_figure(unit_value);
    unit_value /= divisor;
    printed_figure gigabytes = format_figure(unit_value);
    const report_figures figures{size_figure, kilobytes, megabytes, gigabytes};
    // Always inline, as print is: for either kind of run.
    text_output& output = *port.output;
    auto lines = [&](auto& run) __attribute__((always_inline))
    {
        print_report_lines(output, run, figures);
    };
    in_a_run(output, report_room, lines);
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
            print(*port.output, "%s", no_screen_size);
        print(*port.output, "%s", question);
        std::optional<std::uint8_t> answer = read_answer(port);
        if (!answer)
            return 1;
        port.answer_taken(port.context);
        if (*answer == 'N' || *answer == 'n')
            return 0;
    }
}

} // namespace screenmem
