// Inside the console: the rules shared by every platform (console_core.cpp:
// the output buffer, the line rules of pipes and files, the echo) and what
// each platform's adapter gives them (posix_console.cpp,
// windows_console.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr std::uint8_t key_enter_code = 13;
inline constexpr std::uint8_t key_backspace_code = 8;
inline constexpr std::uint8_t key_delete_code = 127;

// Shared.
// Keys come from a console, key by key, or from a pipe or file, by lines.
void use_console_keys(bool console);
void write_output(const char* bytes, std::size_t size);
// Puts what is buffered on the screen; false once a write has failed.
bool flush_output();
// The next byte of a pipe, a file or a POSIX terminal, once everything
// written is on the screen; empty at the end of the input.
std::optional<std::uint8_t> next_byte();

// Each platform.
// One key from the console; empty once no key can come.
std::optional<std::uint8_t> console_key();
// Reads what is there, waiting for at least one byte; 0 at the end of the
// input or on an error.
std::size_t read_input(char* bytes, std::size_t size);
// Writes all the bytes, or returns false and keeps the reason.
bool write_all_output(const char* bytes, std::size_t size);
// Sees every byte on its way to the screen while the keys come from a
// console.
void note_console_output(const char* bytes, std::size_t size);
// Gives the console back as it was found, reports a failed write, and
// returns the exit status.
int close_adapter(int status, bool write_failed);
