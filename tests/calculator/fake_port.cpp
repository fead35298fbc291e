#include "tests/calculator/fake_port.hpp"

namespace {

void keep(void* context, const char* bytes, std::size_t size)
{
    auto& typing = *static_cast<typed_keys*>(context);
    typing.shown.append(bytes, size);
    ++typing.writes;
}

// Without echo, up to three keys at a time unless told otherwise, none
// after an Enter: so that an entry takes its keys in several spans, and a
// span ends where a line does.
screenmem::key_span read_keys(void* context, bool echo)
{
    auto& typing = *static_cast<typed_keys*>(context);
    const auto* first = reinterpret_cast<const std::uint8_t*>(typing.keys.data()) + typing.next;
    std::size_t count = 0;
    while (typing.next < typing.keys.size() && count < (echo ? 1 : typing.span)) {
        ++count;
        if (typing.keys[typing.next++] == screenmem::key_enter)
            break;
    }
    if (echo && count == 1)
        typing.shown += first[0] >= 32 && first[0] < 127 ? static_cast<char>(first[0]) : '?';
    return {first, count};
}

void drop_rest_of_line(void* context)
{
    ++static_cast<typed_keys*>(context)->lines_dropped;
}

} // namespace

screenmem::console_port fake_port(typed_keys& typing)
{
    return screenmem::console_port{&typing, read_keys, drop_rest_of_line, keep};
}
