// The console session: the one way a key comes in and text goes out, on
// every platform. A key's way: platform_read fills the input, the rules
// of the input's kind (the line rules of pipes and files, the byte-stream
// rules of terminals) make keys of the bytes, and the echo goes out
// through the same output as the dialogue's text, which goes out once
// before each read.
#include "console/console.hpp"

#include <cstring>

namespace screenmem {

// What sets one kind of input apart, in one entry a kind: the core asks
// the entry and never tests the kind.
struct input_rules {
    // The key that byte makes, if any.
    std::optional<std::uint8_t> (*key_of)(console_session& session, std::uint8_t byte);
    // The keys of the bytes read already, up to and including the next
    // Enter, into the session's ready keys; their count.
    std::size_t (*keys_read_already)(console_session& session);
    // The end of the input: the key it makes, if any.
    std::optional<std::uint8_t> (*key_at_end)(console_session& session);
    // The answer to the question has been taken.
    void (*drop_rest_of_line)(console_session& session);
    // The line on screen is followed, to be written again after a stop.
    bool follows_the_line;
};

namespace {

// Text onto the screen. A failed write is kept, and what comes after it
// goes nowhere. The line on screen is followed here, where every byte
// written passes.
void send_output(console_session& session, const char* bytes, std::size_t size)
{
    if (session.write_error == 0 && size > 0)
        session.write_error = platform_write(bytes, size);
    if (session.write_error == 0 && session.rules->follows_the_line)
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
        if (read.line_to_write_again)
            write_line_again(session);
        else if (read.size == 0)
            session.input_ended = true;
        session.read_error = read.error;
    }
    return static_cast<std::uint8_t>(session.input[session.input_next++]);
}

std::optional<std::uint8_t> next_key(console_session& session)
{
    for (;;) {
        std::optional<std::uint8_t> byte = next_byte(session);
        // A line that a failed read cut short is no entry.
        if (!byte)
            return session.read_error == 0 ? session.rules->key_at_end(session) : byte;
        if (std::optional<std::uint8_t> key = session.rules->key_of(session, *byte))
            return key;
    }
}

// The keys of the bytes already read, up to and including the next Enter,
// into the session's ready keys, each made by the kind's key rule, inline
// here for each kind; returns their count. The place in the input is
// kept in a local while the keys are stored.
template <std::optional<std::uint8_t> (*key_of)(console_session&, std::uint8_t)> std::size_t keys_by_rule(console_session& session)
{
    std::size_t count = 0, next = session.input_next;
    while (next != session.input_size) {
        std::optional<std::uint8_t> key = key_of(session, static_cast<std::uint8_t>(session.input[next++]));
        if (!key)
            continue;
        session.ready[count++] = *key;
        if (*key == key_enter)
            break;
    }
    session.input_next = next;
    return count;
}

// Pipes and files: the rest of an answer's line makes no key.
std::optional<std::uint8_t> piped_key_of(console_session& session, std::uint8_t byte)
{
    return piped_key(session.lines, byte);
}
std::optional<std::uint8_t> piped_key_at_end(console_session& session)
{
    return piped_end(session.lines);
}
void piped_drop_rest_of_line(console_session& session)
{
    drop_rest_of_line(session.lines);
}

// Terminals.
std::optional<std::uint8_t> terminal_key_of(console_session& session, std::uint8_t byte)
{
    return terminal_key(session.keys, byte);
}

// A console that decodes its own keys: each byte is a key.
std::optional<std::uint8_t> decoded_key_of(console_session& /*session*/, std::uint8_t byte)
{
    return byte;
}

std::optional<std::uint8_t> no_key_at_end(console_session& /*session*/)
{
    return std::nullopt;
}
void keep_the_line(console_session& /*session*/) {}

constexpr input_rules piped_rules = {piped_key_of, keys_by_rule<piped_key_of>, piped_key_at_end, piped_drop_rest_of_line, false};
constexpr input_rules terminal_rules = {terminal_key_of, keys_by_rule<terminal_key_of>, no_key_at_end, keep_the_line, true};
constexpr input_rules decoded_rules = {decoded_key_of, keys_by_rule<decoded_key_of>, no_key_at_end, keep_the_line, false};

// The one place that tests the kind.
const input_rules& rules_of(input_kind kind)
{
    switch (kind) {
    case input_kind::terminal:
        return terminal_rules;
    case input_kind::console_keys:
        return decoded_rules;
    case input_kind::lines:
        break;
    }
    return piped_rules;
}

// Anything that is not printable shows as "?", so that the erase that
// follows a rejected key puts the line back exactly.
void echo(console_session& session, std::uint8_t key)
{
    char shown = key >= 32 && key < 127 ? static_cast<char>(key) : '?';
    write_output(session, &shown, 1);
}

// Without echo, the keys of what was read already, up to the next Enter,
// all at once: the dialogue then takes a line of a pipe with one call.
// Otherwise, and when none is held, one key, waited for.
key_span read_keys(void* context, bool with_echo)
{
    auto& session = *static_cast<console_session*>(context);
    if (!with_echo)
        if (std::size_t count = session.rules->keys_read_already(session); count > 0)
            return {session.ready, count};
    std::optional<std::uint8_t> key = next_key(session);
    if (!key)
        return {session.ready, 0};
    if (with_echo)
        echo(session, *key);
    session.ready[0] = *key;
    return {session.ready, 1};
}

void write_text(void* context, const char* bytes, std::size_t size)
{
    write_output(*static_cast<console_session*>(context), bytes, size);
}

void drop_rest_of_line(void* context)
{
    auto& session = *static_cast<console_session*>(context);
    session.rules->drop_rest_of_line(session);
}

} // namespace

void console_open(console_session& session)
{
    platform_start start = platform_open();
    session.kind = start.kind;
    session.rules = &rules_of(start.kind);
    // The terminal's own erase key is Backspace too, but never in place of
    // a key that the dialogue acts on.
    session.keys.erase_key = start.erase_key >= 0 && !is_dialogue_key(static_cast<std::uint8_t>(start.erase_key)) ? start.erase_key : -1;
}

console_port console_port_of(console_session& session)
{
    return console_port{&session, read_keys, drop_rest_of_line, write_text};
}

int console_close(console_session& session, int status)
{
    if (status != 0)
        write_output(session, "\n", 1);
    flush(session);
    bool line_started = session.rules->follows_the_line && session.line.cursor > 0;
    return platform_close(session.kind, status, session.read_error, session.write_error, line_started);
}

} // namespace screenmem
