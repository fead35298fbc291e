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

// The report's text, gathered so that it goes to the port in one write.
// Its room, enough for the widest report, is tested here and nowhere
// else: text that does not fit goes out in more writes.
class report_text {
  public:
    explicit report_text(const console_port& port) : port_(port) {}
    void put(fixed_text text) { put_bytes(text.text, text.size); }
    void put_spaces(std::size_t count)
    {
        constexpr fixed_text spaces = "                ";
        static_assert(spaces.size >= widest_integer_digits - 1, "a unit line's widest indent");
        put_bytes(spaces.text, count);
    }
    // Written straight into the room, which takes the figure's whole
    // words.
    void put(const printed_figure& figure)
    {
        if (six_decimals_size > sizeof bytes_ - used_)
            send();
        write_figure(figure, bytes_ + used_);
        used_ += figure.size;
    }
    void send()
    {
        write_text(port_, bytes_, used_);
        used_ = 0;
    }

  private:
    void put_bytes(const char* bytes, std::size_t size)
    {
        if (size > sizeof bytes_ - used_) {
            send();
            if (size > sizeof bytes_) {
                write_text(port_, bytes, size);
                return;
            }
        }
        std::memcpy(bytes_ + used_, bytes, size);
        used_ += size;
    }

    const console_port& port_;
    std::size_t used_ = 0;
    // The widest report, the largest figures at the widest indents, is
    // under 200 bytes (Report.IsOneWrite).
    char bytes_[256];
};

// The first line's figure stands after "It takes ", each unit line's
// after "Or" and the same width of spaces, so that the decimal points
// stand in one column.
constexpr fixed_text size_line_start = "\nIt takes ";
constexpr fixed_text unit_line_start = "Or       ";
static_assert(unit_line_start.size == size_line_start.size - 1, "the unit lines' figures start in the first line's column");

// One unit line, printed under the first line's decimal point.
void put_unit_line(report_text& text, const printed_figure& unit_figure, std::uint8_t reference_digits, fixed_text unit)
{
    text.put(unit_line_start);
    text.put_spaces(static_cast<std::uint8_t>(reference_digits - integer_digits(unit_figure)));
    text.put(unit_figure);
    text.put(unit);
}

} // namespace

// Each figure is formatted once: the same text gives the digits it is
// aligned by and what is printed. All four are formatted before the first
// line is printed: each depends on the screen size alone, so they are
// worked out side by side, and no line's indent waits for the figures of
// the lines before it.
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
    std::uint8_t reference_digits = integer_digits(size_figure);
    report_text text(port);
    text.put(size_line_start);
    text.put(size_figure);
    text.put(" byte(s) to one screen.\n");
    put_unit_line(text, kilobytes, reference_digits, " kilobytes.\n");
    put_unit_line(text, megabytes, reference_digits, " megabytes.\n");
    put_unit_line(text, gigabytes, reference_digits, " gigabytes.\n");
    text.send();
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
