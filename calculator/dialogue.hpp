// The whole dialogue: four prompts, the report of one screen's memory with
// the decimal points of its four figures in one column, and the question
// whether to repeat.
#pragma once

#include "calculator/console_port.hpp"

namespace screenmem {

// Prints the report of one screen size, from "\nIt takes" to the gigabytes.
void print_report(const console_port& port, double screen_size);

// Runs passes until the answer N or n (returns 0) or until the keys run
// out (returns 1).
int run_dialogue(const console_port& port);

} // namespace screenmem
