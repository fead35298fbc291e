// The calculator's only way to the user: keys in, text out. The console
// adapter fills this in for a real terminal; tests fill it in with scripted
// keys and a capture of the bytes written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct keyboard {
    void* context;
    // Waits for one key. Empty once no further key can come.
    std::optional<std::uint8_t> (*read_key)(void* context, bool echo);
    void (*write)(void* context, const char* bytes, std::size_t size);
    // The answer to the question has been taken; an adapter that reads
    // lines may drop what is left of the current one.
    void (*answer_taken)(void* context);
};

// printf-style output through the keyboard's write.
void print(const keyboard& keys, const char* format, ...) __attribute__((format(printf, 2, 3)));
