// A console port that types a fixed string of keys and records every byte
// the calculator writes, echoes included, as the console would show them.
#pragma once

#include "calculator/console_port.hpp"

#include <string>

struct typed_keys {
    std::string keys;
    std::size_t next = 0;
    // The most keys handed over at a time without echo.
    std::size_t span = 3;
    int lines_dropped = 0;
    std::size_t writes = 0;
    // Everything written so far, in the order written.
    std::string shown;
    const std::string& written() const { return shown; }
};

screenmem::console_port fake_port(typed_keys& typing);
