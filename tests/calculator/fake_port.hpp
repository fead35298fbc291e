// A console port that types a fixed string of keys and records every byte
// the calculator writes, echoes included, as the console would show them.
// Its buffer is small unless told otherwise, so that the text passes
// through many flushes; guard bytes after its room show a write beyond it.
#pragma once

#include "calculator/console_port.hpp"

#include <string>

struct typed_keys {
    std::string keys;
    std::size_t next = 0;
    // The most keys handed over at a time without echo.
    std::size_t span = 3;
    std::string flushed;
    int answers_taken = 0;
    // The buffer's room, up to largest_capacity.
    std::size_t capacity = 7;
    static constexpr std::size_t largest_capacity = screenmem::text_output::largest;
    screenmem::text_output output;
    char guard[64] = {};
    bool overrun = false; // more was put in the buffer than it holds
    // Everything written so far, the buffer included.
    std::string written() const
    {
        return flushed + std::string(output.bytes, output.used < output.capacity ? output.used : output.capacity) +
               (overrun ? "[overrun]" : "");
    }
};

// Lays the guard after the buffer's room; call once capacity is set.
screenmem::console_port fake_port(typed_keys& typing);
