// A keyboard that types a fixed string of keys and records every byte the
// calculator writes, echoes included, as the console adapter would show
// them.
#pragma once

#include "calculator/keyboard.hpp"

#include <string>

struct typed_keys {
    std::string keys;
    std::size_t next = 0;
    std::string written;
    int answers_taken = 0;
};

keyboard fake_keyboard(typed_keys& typing);
