#include "tests/calculator/fake_port.hpp"

namespace {

void flush(void* context)
{
    auto& typing = *static_cast<typed_keys*>(context);
    typing.overrun = typing.overrun || typing.used > sizeof typing.buffer;
    typing.flushed.append(typing.buffer, typing.used < sizeof typing.buffer ? typing.used : sizeof typing.buffer);
    typing.used = 0;
}

// As the console does, the text is out before a key is read.
std::optional<std::uint8_t> read_key(void* context, bool echo)
{
    auto& typing = *static_cast<typed_keys*>(context);
    flush(context);
    if (typing.next == typing.keys.size())
        return std::nullopt;
    auto key = static_cast<std::uint8_t>(typing.keys[typing.next++]);
    if (echo)
        typing.flushed += key >= 32 && key < 127 ? static_cast<char>(key) : '?';
    return key;
}

void answer_taken(void* context)
{
    ++static_cast<typed_keys*>(context)->answers_taken;
}

} // namespace

screenmem::console_port fake_port(typed_keys& typing)
{
    return screenmem::console_port{&typing, read_key, answer_taken, typing.buffer, sizeof typing.buffer, &typing.used, flush};
}
