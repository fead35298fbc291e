#include "tests/calculator/fake_port.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr char guard_byte = '#';

// The 64 bytes right after the room, in the buffer or after it.
bool guard_intact(const typed_keys& typing)
{
    constexpr std::size_t largest = screenmem::text_output::largest;
    for (std::size_t i = typing.output.capacity; i < typing.output.capacity + sizeof typing.guard; ++i)
        if ((i < largest ? typing.output.bytes[i] : typing.guard[i - largest]) != guard_byte)
            return false;
    return true;
}

void keep(void* context, const char* bytes, std::size_t size)
{
    auto& typing = *static_cast<typed_keys*>(context);
    typing.overrun = typing.overrun || size > typing.output.capacity || !guard_intact(typing);
    typing.flushed.append(bytes, size < typing.output.capacity ? size : typing.output.capacity);
}

// As the console does, the text is out before keys are read. Without
// echo, up to three keys at a time unless told otherwise, none after an
// Enter: so that an entry takes its keys in several spans, and a span
// ends where a line does.
screenmem::key_span read_keys(void* context, bool echo)
{
    auto& typing = *static_cast<typed_keys*>(context);
    flush(typing.output);
    const auto* first = reinterpret_cast<const std::uint8_t*>(typing.keys.data()) + typing.next;
    std::size_t count = 0;
    while (typing.next < typing.keys.size() && count < (echo ? 1 : typing.span)) {
        ++count;
        if (typing.keys[typing.next++] == screenmem::key_enter)
            break;
    }
    if (echo && count == 1)
        typing.flushed += first[0] >= 32 && first[0] < 127 ? static_cast<char>(first[0]) : '?';
    return {first, count};
}

void answer_taken(void* context)
{
    ++static_cast<typed_keys*>(context)->answers_taken;
}

} // namespace

screenmem::console_port fake_port(typed_keys& typing)
{
    typing.output.capacity = typing.capacity < typed_keys::largest_capacity ? typing.capacity : typed_keys::largest_capacity;
    typing.output.sink = &typing;
    typing.output.send = keep;
    constexpr std::size_t largest = screenmem::text_output::largest;
    std::size_t in_buffer = std::min(sizeof typing.guard, largest - typing.output.capacity);
    std::memset(typing.output.bytes + typing.output.capacity, guard_byte, in_buffer);
    std::memset(typing.guard, guard_byte, sizeof typing.guard);
    return screenmem::console_port{&typing, read_keys, answer_taken, &typing.output};
}
