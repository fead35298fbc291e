// The program's texts as a user sees them, written out once for the tests
// that compare output byte for byte.
#pragma once

#include <string>
#include <vector>

namespace expected {

inline const std::string prompt_bits = "\nNumber of bits in a word         (2-64)      :";
inline const std::string prompt_colors = "\nMax. number of colors in a pixel (2-33554432):";
inline const std::string prompt_width = "\nNumber of pixels in x-axis       (1-65535)   :";
inline const std::string prompt_height = "\nNumber of pixels in y-axis       (1-65535)   :";
inline const std::string question = "Do you wish to repeat it again?";
inline const std::string erase = "\b \b";

// The four prompts, each followed by the digits echoed behind it.
inline std::string entries(const std::string& bits, const std::string& colors, const std::string& width, const std::string& height)
{
    return prompt_bits + bits + prompt_colors + colors + prompt_width + width + prompt_height + height;
}

// The report for 8 bits, 16 colours, 640 x 480 pixels.
inline const std::string typical_report = "\nIt takes 153600.000000 byte(s) to one screen.\n"
                                          "Or          150.000000 kilobytes.\n"
                                          "Or            0.146484 megabytes.\n"
                                          "Or            0.000143 gigabytes.\n";

// The report of a screen of no size, and of one pixel at 8 bits and 2
// colours.
inline const std::string zero_report = "\nIt takes 0.000000 byte(s) to one screen.\n"
                                       "Or       0.000000 kilobytes.\n"
                                       "Or       0.000000 megabytes.\n"
                                       "Or       0.000000 gigabytes.\n";
inline const std::string one_pixel_report = "\nIt takes 0.125000 byte(s) to one screen.\n"
                                            "Or       0.000122 kilobytes.\n"
                                            "Or       0.000000 megabytes.\n"
                                            "Or       0.000000 gigabytes.\n";

// A screen without bits or colours.
inline const std::string no_screen_size = "\nNo screen size: a word needs at least 1 bit and a pixel at least 2 colors.\n";

// The report of the largest screen: 1 bit, 33554432 colours, 65535 x
// 65535 pixels, with the widest indents.
inline const std::string largest_screen_report = "\nIt takes 107370905625.000000 byte(s) to one screen.\n"
                                                 "Or          104854400.024414 kilobytes.\n"
                                                 "Or             102396.875024 megabytes.\n"
                                                 "Or                 99.996948 gigabytes.\n";

// The report of the widest figure the formatter takes, 2^44 - 1.
inline const std::string widest_figure_report = "\nIt takes 17592186044415.000000 byte(s) to one screen.\n"
                                                "Or          17179869183.999023 kilobytes.\n"
                                                "Or             16777215.999999 megabytes.\n"
                                                "Or                16384.000000 gigabytes.\n";

// One pass of 8, 16, 640 and 480, up to the question.
inline const std::string typical_pass = entries("8", "16", "640", "480") + typical_report + question;

// The first prompt as a terminal shows it, on a line of its own: once it
// is there, the program waits for keys.
inline const std::string bits_line = prompt_bits.substr(1);

// Text as rows on a screen, split at each newline.
inline std::vector<std::string> rows_of(const std::string& text)
{
    std::vector<std::string> rows(1);
    for (char c : text) {
        if (c == '\n')
            rows.emplace_back();
        else
            rows.back() += c;
    }
    return rows;
}

// The screen after the typical pass and the answer n, row by row.
inline const std::vector<std::string> typical_screen = rows_of(typical_pass + "n");

} // namespace expected
