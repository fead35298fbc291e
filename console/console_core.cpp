// The console session: the one way a key comes in and text goes out, on
// every platform. A key's way: platform_read fills the input, the line
// rules (pipes, files) or the byte-stream rules (terminals) make keys of
// the bytes, and the echo goes out through the same text output as the
// dialogue's text, which goes out once before each read.
#include "console/console.hpp"

#include <cstring>

namespace screenmem {

namespace {

// Text onto the screen. A failed write is kept, and what comes after it
// goes nowhere. On a terminal the line on screen is followed here, where
// every byte written passes.
void send_output(console_session& session, const char* bytes, std::size_t size)
{
    if (session.write_error == 0 && size > 0)
        session.write_error = platform_write(bytes, size);
    if (session.write_error == 0 && session.kind == input_kind::terminal)
        track_line(session.line, bytes, size);
}

void flush(console_session& session)
{
    send_output(session, session.output, session.output_used);
    session.output_used = 0;
}

// The one way out for text, the dialogue's and the console's own echo
// alike: copied into the output while it has room, the only place that
// tests it; a text larger than the whole room goes out as it is.
void write_output(console_session& session, const char* bytes, std::size_t size)
{
    if (size > sizeof session.output - session.output_used) {
        flush(session);
        if (size > sizeof session.output) {
            send_output(session, bytes, size);
            return;
        }
    }
    std::memcpy(session.output + session.output_used, bytes, size);
    session.output_used += size;
}

// On a new line, so that the screen spells again what Enter would take.
void write_line_again(console_session& session)
{
    screen_line line = session.line;
    write_output(session, "\n", 1);
    write_output(session, line.text, line.cursor);
    flush(session);
}

// The next byte of the input, once everything written is on the screen;
// empty at the end of the input or once the output has failed.
std::optional<std::uint8_t> next_byte(console_session& session)
{
    while (session.input_next == session.input_size) {
        flush(session);
        if (session.write_error != 0 || session.input_ended)
            return std::nullopt;
        platform_input read = platform_read(session.kind, session.input, sizeof session.input);
        session.input_size = read.size;
        session.input_next = 0;
        if (read.line_lost)
            write_line_again(session);
        else if (read.size == 0)
            session.input_ended = true;
        session.read_error = read.error;
    }
    return static_cast<std::uint8_t>(session.input[session.input_next++]);
}

// The one choice by the input's kind: use is called with the rule that
// makes keys of that kind's bytes, and its result returned. Each caller
// makes the choice once for all the bytes it takes.
template <typename Use> decltype(auto) with_key_rule(console_session& session, Use use)
{
    switch (session.kind) {
    case input_kind::lines:
        return use([&session](std::uint8_t byte) { return piped_key(session.lines, byte); });
    case input_kind::terminal:
        return use([&session](std::uint8_t byte) { return terminal_key(session.keys, byte); });
    case input_kind::console_keys:
        break;
    }
    return use([](std::uint8_t byte) { return std::optional<std::uint8_t>(byte); });
}

// The key that byte makes by the rules of the input's kind, if any.
std::optional<std::uint8_t> key_of(console_session& session, std::uint8_t byte)
{
    return with_key_rule(session, [byte](auto rule) { return rule(byte); });
}

std::optional<std::uint8_t> next_key(console_session& session)
{
    for (;;) {
        std::optional<std::uint8_t> byte = next_byte(session);
        // A line that a failed read cut short is no entry.
        if (!byte)
            return session.kind == input_kind::lines && session.read_error == 0 ? piped_end(session.lines) : byte;
        if (std::optional<std::uint8_t> key = key_of(session, *byte))
            return key;
    }
}

// The keys of the bytes already read, up to and including the next Enter,
// into the session's ready keys, each made by rule; returns their count.
// The place in the input is kept in a local while the keys are stored.
template <typename Rule> std::size_t held_keys(console_session& session, Rule rule)
{
    std::size_t count = 0, next = session.input_next;
    while (next != session.input_size) {
        std::optional<std::uint8_t> key = rule(static_cast<std::uint8_t>(session.input[next++]));
        if (!key)
            continue;
        session.ready[count++] = *key;
        if (*key == key_enter)
            break;
    }
    session.input_next = next;
    return count;
}

// The kind chosen once a span, not once a byte as key_of chooses it.
std::size_t held_keys(console_session& session)
{
    return with_key_rule(session, [&session](auto rule) { return held_keys(session, rule); });
}

// Anything that is not printable shows as "?", so that the erase that
// follows a rejected key puts the line back exactly.
void echo(console_session& session, std::uint8_t key)
{
    char shown = key >= 32 && key < 127 ? static_cast<char>(key) : '?';
    write_output(session, &shown, 1);
}

[[gnu::noinline]] key_span read_keys_the_long_way(console_session& session, bool with_echo)
{
    if (!with_echo)
        if (std::size_t count = held_keys(session); count > 0)
            return {session.ready, count};
    std::optional<std::uint8_t> key = next_key(session);
    if (!key)
        return {session.ready, 0};
    if (with_echo)
        echo(session, *key);
    session.ready[0] = *key;
    return {session.ready, 1};
}

// Without echo, the keys of what was read already, up to the next Enter,
// all at once: the dialogue then takes a line of a pipe with one call.
// Otherwise one key, waited for when none is held. The most common way,
// a line of a pipe whose end is read already, eight bytes at a time and
// with no further call; the rest of an answer's line before it, most
// often its line end alone, goes first by the line rules, as it would go
// the long way.
key_span read_keys(void* context, bool with_echo)
{
    auto& session = *static_cast<console_session*>(context);
    if (!with_echo && session.kind == input_kind::lines) {
        while ((session.lines.flags & line_state::dropping) != 0 && session.input_next != session.input_size)
            piped_key(session.lines, static_cast<std::uint8_t>(session.input[session.input_next++]));
        static_assert(sizeof session.ready >= plain_line_reach);
        std::size_t available = session.input_size - session.input_next;
        if (available >= plain_line_reach)
            if (std::size_t count = plain_line_keys(session.lines, session.input + session.input_next, available, session.ready);
                count > 0) {
                session.input_next += count;
                return {session.ready, count};
            }
    }
    return read_keys_the_long_way(session, with_echo);
}

void write_text(void* context, const char* bytes, std::size_t size)
{
    write_output(*static_cast<console_session*>(context), bytes, size);
}

void answer_taken(void* context)
{
    auto& session = *static_cast<console_session*>(context);
    if (session.kind == input_kind::lines)
        drop_rest_of_line(session.lines);
}

} // namespace

void console_open(console_session& session)
{
    platform_start start = platform_open();
    session.kind = start.kind;
    // The terminal's own erase key is Backspace too, but never in place of
    // a key that the dialogue acts on.
    session.keys.erase_key = start.erase_key >= 0 && !is_dialogue_key(static_cast<std::uint8_t>(start.erase_key)) ? start.erase_key : -1;
}

console_port console_port_of(console_session& session)
{
    return console_port{&session, read_keys, answer_taken, write_text};
}

int console_close(console_session& session, int status)
{
    if (status != 0)
        write_output(session, "\n", 1);
    flush(session);
    bool line_started = session.kind == input_kind::terminal && session.line.cursor > 0;
    return platform_close(session.kind, status, session.read_error, session.write_error, line_started);
}

} // namespace screenmem
