/*
 * Feeds keys one by one from the caller's typed_keys and appends writes and echoes to its record;
 * the keyboard returned holds a pointer to that struct, which must outlive it.
 */
#include "tests/calculator/fake_keyboard.hpp"

namespace {

std::optional<std::uint8_t> read_key(void* context, bool echo)
{
    auto& typing = *static_cast<typed_keys*>(context);
    if (typing.next == typing.keys.size())
        return std::nullopt;
    auto key = static_cast<std::uint8_t>(typing.keys[typing.next++]);
    // Bytes 32 to 126 echo as themselves.
    if (echo)
        typing.written += key >= 32 && key < 127 ? static_cast<char>(key) : '?';
    return key;
}

void write(void* context, const char* bytes, std::size_t size)
{
    static_cast<typed_keys*>(context)->written.append(bytes, size);
}

void answer_taken(void* context)
{
    ++static_cast<typed_keys*>(context)->answers_taken;
}

} // namespace

keyboard fake_keyboard(typed_keys& typing)
{
    return keyboard{&typing, read_key, write, answer_taken};
}
