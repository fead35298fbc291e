/*
 * Gives SCREENMEM_PROGRAM one definition that other files share through the header.
 */
#include "tests/support/tested_program.hpp"

const char* const tested_program = SCREENMEM_PROGRAM;
