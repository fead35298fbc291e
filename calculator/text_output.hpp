// The one way out for text, which the dialogue's formatter and the console
// both write through: a buffer that this unit owns, and where its text goes
// when it is full or when keys are to be read. The buffer's room is tested
// here and nowhere else.
//
// A run of outputs with no key read between them (one print, an entry's
// echoes, the report) goes on in the buffer from a local copy of its
// place: the copies are of chars, which the compiler must take to change a
// count kept in memory too, so a count kept there would be stored and
// loaded again between every two outputs, each copy waiting for the last.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace screenmem {

struct text_output {
    // The most a buffer holds; one may be given less room, down to a byte.
    static constexpr std::size_t largest = 4096;
    std::size_t capacity = largest;
    std::size_t used = 0;
    // Takes the text out: the console writes it, a test keeps it.
    void* sink = nullptr;
    void (*send)(void* sink, const char* bytes, std::size_t size) = nullptr;
    // Last, so that a test can keep guard bytes right after it.
    char bytes[largest];
};

// Sends what the buffer holds, also when there is nothing or the output
// has failed, and empties it.
inline void flush(text_output& output)
{
    output.send(output.sink, output.bytes, output.used);
    output.used = 0;
}

// Text as it is, copied while it fits, the buffer sent each time it is
// full.
void put_text_in_parts(text_output& output, const char* bytes, std::size_t size);

// A run that tests the room at each output, and sends the buffer when it
// is full.
struct text_run {
    char* buffer;
    std::size_t capacity;
    std::size_t used;
};
inline text_run start_run(text_output& output)
{
    return {output.bytes, output.capacity, output.used};
}
inline void end_run(text_output& output, const text_run& run)
{
    output.used = run.used;
}
[[gnu::always_inline]] inline void put_text(text_output& output, text_run& run, const char* bytes, std::size_t size)
{
    if (size > run.capacity - run.used) {
        end_run(output, run);
        put_text_in_parts(output, bytes, size);
        run = start_run(output);
        return;
    }
    std::memcpy(run.buffer + run.used, bytes, size);
    run.used += size;
}
// One byte, stored as it is, with no copy of it kept in memory for the
// rare full buffer: the caller then needs no room of its own on the stack.
void put_byte_in_parts(text_output& output, char byte);
[[gnu::always_inline]] inline void put_byte(text_output& output, text_run& run, char byte)
{
    if (run.used < run.capacity) {
        run.buffer[run.used++] = byte;
        return;
    }
    end_run(output, run);
    put_byte_in_parts(output, byte);
    run = start_run(output);
}
// Text that write puts at a place with room for most bytes, returning how
// many it wrote: written straight into the buffer where that room is
// there, and otherwise beside it and copied in parts.
template <std::size_t most, typename Write> [[gnu::always_inline]] inline void put_written(text_output& output, text_run& run, Write write)
{
    if (run.capacity - run.used >= most) {
        run.used += write(run.buffer + run.used);
        return;
    }
    char text[most];
    put_text(output, run, text, write(text));
}

// A run that was sure of its room when it started, enough for all of its
// outputs: none of them tests the room or can send the buffer, so each is
// a copy. A Debug build keeps where the room ends and stops the program
// at an output that would pass it.
struct room_run {
    char* buffer;
    std::size_t used;
#ifndef NDEBUG
    std::size_t end;
#endif
};
inline void end_run(text_output& output, const room_run& run)
{
    output.used = run.used;
}
[[gnu::always_inline]] inline void within_room([[maybe_unused]] const room_run& run, [[maybe_unused]] std::size_t size)
{
#ifndef NDEBUG
    if (size > run.end - run.used)
        std::abort();
#endif
}
[[gnu::always_inline]] inline void put_text(text_output& /*output*/, room_run& run, const char* bytes, std::size_t size)
{
    within_room(run, size);
    std::memcpy(run.buffer + run.used, bytes, size);
    run.used += size;
}
[[gnu::always_inline]] inline void put_byte(text_output& /*output*/, room_run& run, char byte)
{
    within_room(run, 1);
    run.buffer[run.used++] = byte;
}
template <std::size_t most, typename Write>
[[gnu::always_inline]] inline void put_written(text_output& /*output*/, room_run& run, Write write)
{
    within_room(run, most);
    run.used += write(run.buffer + run.used);
}

// What a run of outputs can write at the most: a run that counts instead
// of writing, each text by its length and each written text by the most
// it may write. Running outputs through it with the widest arguments
// gives their room at compile time, from the very texts they print.
struct room_count {
    std::size_t size = 0;
};
constexpr void put_text(text_output& /*output*/, room_count& run, const char* /*bytes*/, std::size_t size)
{
    run.size += size;
}
constexpr void put_byte(text_output& /*output*/, room_count& run, char /*byte*/)
{
    run.size += 1;
}
template <std::size_t most, typename Write> constexpr void put_written(text_output& /*output*/, room_count& run, Write /*write*/)
{
    run.size += most;
}

// Calls body with a run for outputs of at most room bytes in all: a
// room_run where the buffer has that room, as it has everywhere but near
// its end, and otherwise a text_run.
template <typename Body> [[gnu::always_inline]] inline void in_a_run(text_output& output, std::size_t room, Body body)
{
    if (output.capacity - output.used >= room) [[likely]] {
#ifndef NDEBUG
        room_run run{output.bytes, output.used, output.used + room};
#else
        room_run run{output.bytes, output.used};
#endif
        body(run);
        end_run(output, run);
    } else {
        text_run run = start_run(output);
        body(run);
        end_run(output, run);
    }
}

// Text as one output on its own.
[[gnu::always_inline]] inline void put_text(text_output& output, const char* bytes, std::size_t size)
{
    text_run run = start_run(output);
    put_text(output, run, bytes, size);
    end_run(output, run);
}

} // namespace screenmem
