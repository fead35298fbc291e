#include "tests/calculator/fake_port.hpp"

#include <cstring>

namespace {

constexpr char guard_byte = '#';

bool guard_intact(const typed_keys& typing)
{
    for (std::size_t i = 0; i < typed_keys::guard; ++i)
        if (typing.buffer[typing.capacity + i] != guard_byte)
            return false;
    return true;
}

void flush(void* context)
{
    auto& typing = *static_cast<typed_keys*>(context);
    typing.overrun = typing.overrun || typing.used > typing.capacity || !guard_intact(typing);
    typing.flushed.append(typing.buffer, typing.used < typing.capacity ? typing.used : typing.capacity);
    typing.used = 0;
}

// As the console does, the text is out before keys are read. Without
// echo, up to three keys at a time unless told otherwise, none after an
// Enter: so that an entry takes its keys in several spans, and a span
// ends where a line does.
screenmem::key_span read_keys(void* context, bool echo)
{
    auto& typing = *static_cast<typed_keys*>(context);
    flush(context);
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
    if (typing.capacity > typed_keys::largest_capacity)
        typing.capacity = typed_keys::largest_capacity;
    std::memset(typing.buffer + typing.capacity, guard_byte, typed_keys::guard);
    return screenmem::console_port{&typing, read_keys, answer_taken, typing.buffer, typing.capacity, &typing.used, flush};
}
