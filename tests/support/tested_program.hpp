// The path of the program that the support runs: each executable that
// links the support defines it once.
#pragma once

extern const char* const tested_program;
