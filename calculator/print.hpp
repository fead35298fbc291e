// printf-style output into the text output, for the conversions the
// program's texts use, in the program's own formatter: no C library's
// printf decides a digit, and nothing is cut short.
//
// Every format is a fixed text, and the compiler takes it apart: the
// literal pieces around its conversions, with their lengths, and each
// conversion checked against its argument. What is left to do when the
// program runs is copying the pieces and formatting the arguments.
#pragma once

#include "calculator/six_decimals.hpp"
#include "calculator/text_output.hpp"

#include <cstdint>
#include <type_traits>

namespace screenmem {

// A string literal with its length, for %s where the text is one of a
// table's.
struct fixed_text {
    const char* text;
    std::size_t size;
    template <std::size_t size_with_end>
    consteval fixed_text(const char (&literal)[size_with_end]) // NOLINT(google-explicit-constructor): a literal is a fixed text
        : text(literal), size(size_with_end - 1)
    {
    }
};

namespace print_detail {

// Not constexpr and never defined: a call of one, which only a format that
// does not fit its arguments makes, stops the compiler with its name.
void the_formats_conversions_do_not_match_its_arguments();
void a_format_text_is_at_most_255_characters();

// The conversion that takes an argument of type T: %c a key code, %s a
// fixed text or a literal, %lf a figure formatted before (the report
// counts its digits before it prints it).
template <typename T> consteval char conversion_for()
{
    if constexpr (std::is_same_v<T, fixed_text> || (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>))
        return 's';
    else if constexpr (std::is_same_v<T, printed_figure>)
        return 'f';
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return 'c';
    else
        return '?';
}

constexpr void put_argument(text_output& output, auto& run, std::uint8_t key)
{
    put_byte(output, run, static_cast<char>(key));
}
template <typename Run> constexpr void put_argument(text_output& output, Run& run, fixed_text text)
{
    put_text(output, run, text.text, text.size);
}
template <typename Run, std::size_t size_with_end>
constexpr void put_argument(text_output& output, Run& run, const char (&literal)[size_with_end])
{
    put_text(output, run, literal, size_with_end - 1);
}
// A figure is written into its whole room, six_decimals_size, of which its
// size counts.
template <typename Run> constexpr void put_argument(text_output& output, Run& run, const printed_figure& figure)
{
    put_written<six_decimals_size>(output, run, [&figure](char* text) {
        write_figure(figure, text);
        return figure.size;
    });
}

} // namespace print_detail

// A format text for the arguments Args, taken apart when the program is
// compiled: a format whose conversions (%c, %s, %lf) do not match the
// arguments in number and kind does not compile.
template <typename... Args> struct format_for {
    static constexpr std::size_t conversions = sizeof...(Args);
    const char* text;
    // The literal pieces: before the first conversion, between them, after
    // the last.
    std::uint8_t piece_start[conversions + 1];
    std::uint8_t piece_size[conversions + 1];

    consteval format_for(const char* format) // NOLINT(google-explicit-constructor): a literal is a format
        : text(format), piece_start{}, piece_size{}
    {
        const char wanted[] = {print_detail::conversion_for<Args>()..., '\0'};
        std::size_t piece = 0, start = 0, at = 0;
        for (; format[at] != '\0'; ++at) {
            if (format[at] != '%')
                continue;
            std::size_t length = format[at + 1] == 'l' ? 3 : 2;
            if (piece == conversions || format[at + length - 1] != wanted[piece] || (length == 3 && wanted[piece] != 'f'))
                print_detail::the_formats_conversions_do_not_match_its_arguments();
            end_piece(piece++, start, at);
            at += length - 1;
            start = at + 1;
        }
        if (piece != conversions)
            print_detail::the_formats_conversions_do_not_match_its_arguments();
        end_piece(piece, start, at);
    }

  private:
    consteval void end_piece(std::size_t piece, std::size_t start, std::size_t end)
    {
        if (end > 255)
            print_detail::a_format_text_is_at_most_255_characters();
        piece_start[piece] = static_cast<std::uint8_t>(start);
        piece_size[piece] = static_cast<std::uint8_t>(end - start);
    }
};

// Prints format with its arguments: one output, in a run. Always inline,
// so that the compiler knows each piece's length where it copies it.
template <typename Run, typename... Args>
[[gnu::always_inline]] constexpr void print(text_output& output, Run& run, std::type_identity_t<format_for<Args...>> format,
                                            const Args&... arguments)
{
    std::size_t piece = 0;
    auto put_piece = [&output, &run, &format, &piece] {
        put_text(output, run, format.text + format.piece_start[piece], format.piece_size[piece]);
        ++piece;
    };
    put_piece();
    ((print_detail::put_argument(output, run, arguments), put_piece()), ...);
}

// One output on its own.
template <typename... Args>
[[gnu::always_inline]] inline void print(text_output& output, std::type_identity_t<format_for<Args...>> format, const Args&... arguments)
{
    text_run run = start_run(output);
    print<text_run, Args...>(output, run, format, arguments...);
    end_run(output, run);
}

} // namespace screenmem
