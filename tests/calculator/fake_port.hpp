// A console port that types a fixed string of keys and records every byte
// the calculator writes, echoes included, as the console would show them.
// Its buffer is small, so that the text passes through many flushes.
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
    char buffer[7] = {};
    std::size_t used = 0;
    bool overrun = false; // more was put in the buffer than it holds
    // Everything written so far, the buffer included.
    std::string written() const
    {
        return flushed + std::string(buffer, used < sizeof buffer ? used : sizeof buffer) + (overrun ? "[overrun]" : "");
    }
};

screenmem::console_port fake_port(typed_keys& typing);
