// printf-style output through the console port, for the conversions the
// program's texts use, in the program's own formatter: no C library's
// printf decides a digit, and nothing is cut short.
//
// Every format is a fixed text, and the compiler takes it apart: the
// literal pieces around its conversions, with their lengths, and each
// conversion checked against its argument. What is left to do when the
// program runs is copying the pieces and formatting the arguments.
#pragma once

#include "calculator/console_port.hpp"
#include "calculator/six_decimals.hpp"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace screenmem {

// Where a run of outputs with no key read between them (the report, or
// one print) goes on in the port's buffer. The place is kept in a local:
// the copies are of chars, which the compiler must take to change the
// port's count too, so a count kept in the port would be stored and
// loaded again between every two outputs, each copy waiting for the last.
struct text_run {
    char* buffer;
    std::size_t capacity;
    std::size_t used;
};
inline text_run start_run(const console_port& port)
{
    return {port.buffer, port.capacity, *port.used};
}
inline void end_run(const console_port& port, const text_run& run)
{
    *port.used = run.used;
}

// A run that was sure of its room when it started, enough for all of its
// outputs: none of them tests the room or can flush, so each is a copy.
// A Debug build keeps where the room ends and stops the program at an
// output that would pass it.
struct room_run {
    char* buffer;
    std::size_t used;
#ifndef NDEBUG
    std::size_t end;
#endif
};
inline void end_run(const console_port& port, const room_run& run)
{
    *port.used = run.used;
}
[[gnu::always_inline]] inline void within_room([[maybe_unused]] const room_run& run, [[maybe_unused]] std::size_t size)
{
#ifndef NDEBUG
    if (size > run.end - run.used)
        std::abort();
#endif
}

// What a run of outputs can write at the most: a run that counts instead
// of writing, each text by its length and each figure by the whole room
// it is written into. Running the outputs of a report through it, with
// the widest figures and indents, gives the report's room at compile
// time, from the very texts that the report prints.
struct room_count {
    std::size_t size = 0;
};

// Calls body with a run for outputs of at most room bytes in all: a
// room_run where the buffer has that room, as it has everywhere but near
// its end, and otherwise a text_run, whose outputs flush the buffer when
// it fills.
template <typename Body> [[gnu::always_inline]] inline void in_a_run(const console_port& port, std::size_t room, Body body)
{
    if (port.capacity - *port.used >= room) [[likely]] {
#ifndef NDEBUG
        room_run run{port.buffer, *port.used, *port.used + room};
#else
        room_run run{port.buffer, *port.used};
#endif
        body(run);
        end_run(port, run);
    } else {
        text_run run = start_run(port);
        body(run);
        end_run(port, run);
    }
}

// Text as it is, through the port's buffer as print puts it: copied while
// it fits, the buffer flushed when full.
void put_text_in_parts(const console_port& port, const char* bytes, std::size_t size);
[[gnu::always_inline]] inline void put_text(const console_port& port, text_run& run, const char* bytes, std::size_t size)
{
    if (size > run.capacity - run.used) {
        end_run(port, run);
        put_text_in_parts(port, bytes, size);
        run = start_run(port);
        return;
    }
    std::memcpy(run.buffer + run.used, bytes, size);
    run.used += size;
}
[[gnu::always_inline]] inline void put_text(const console_port& /*port*/, room_run& run, const char* bytes, std::size_t size)
{
    within_room(run, size);
    std::memcpy(run.buffer + run.used, bytes, size);
    run.used += size;
}
constexpr void put_text(const console_port& /*port*/, room_count& run, const char* /*bytes*/, std::size_t size)
{
    run.size += size;
}
[[gnu::always_inline]] inline void put_text(const console_port& port, const char* bytes, std::size_t size)
{
    text_run run = start_run(port);
    put_text(port, run, bytes, size);
    end_run(port, run);
}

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

// A key's character where a full buffer must be flushed first.
void put_key_in_parts(const console_port& port, std::uint8_t key);
inline void put_argument(const console_port& port, text_run& run, std::uint8_t key)
{
    // Stored as it is, with no copy of it kept in memory for the rare
    // full buffer: the caller then needs no room of its own on the stack.
    if (run.used < run.capacity) {
        run.buffer[run.used++] = static_cast<char>(key);
        return;
    }
    end_run(port, run);
    put_key_in_parts(port, key);
    run = start_run(port);
}
template <typename Run> constexpr void put_argument(const console_port& port, Run& run, fixed_text text)
{
    put_text(port, run, text.text, text.size);
}
template <typename Run, std::size_t size_with_end>
constexpr void put_argument(const console_port& port, Run& run, const char (&literal)[size_with_end])
{
    put_text(port, run, literal, size_with_end - 1);
}
inline void put_argument(const console_port& port, text_run& run, const printed_figure& figure)
{
    // Written straight into the buffer when its whole room fits there;
    // only its size counts.
    if (run.capacity - run.used >= six_decimals_size) {
        write_figure(figure, run.buffer + run.used);
        run.used += figure.size;
        return;
    }
    char text[six_decimals_size];
    write_figure(figure, text);
    put_text(port, run, text, figure.size);
}
// The room counts the whole room that a figure is written into.
inline void put_argument(const console_port& /*port*/, room_run& run, const printed_figure& figure)
{
    within_room(run, six_decimals_size);
    write_figure(figure, run.buffer + run.used);
    run.used += figure.size;
}
constexpr void put_argument(const console_port& /*port*/, room_count& run, const printed_figure& /*figure*/)
{
    run.size += six_decimals_size;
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
[[gnu::always_inline]] constexpr void print(const console_port& port, Run& run, std::type_identity_t<format_for<Args...>> format,
                                            const Args&... arguments)
{
    std::size_t piece = 0;
    auto put_piece = [&port, &run, &format, &piece] {
        put_text(port, run, format.text + format.piece_start[piece], format.piece_size[piece]);
        ++piece;
    };
    put_piece();
    ((print_detail::put_argument(port, run, arguments), put_piece()), ...);
}

// One output on its own.
template <typename... Args>
[[gnu::always_inline]] inline void print(const console_port& port, std::type_identity_t<format_for<Args...>> format,
                                         const Args&... arguments)
{
    text_run run = start_run(port);
    print<text_run, Args...>(port, run, format, arguments...);
    end_run(port, run);
}

} // namespace screenmem
