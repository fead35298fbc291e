// The built program with its standard input and output on pipes, as a
// script or another program runs it.
#pragma once

#include <cstddef>
#include <string>

struct piped_run {
    std::string output;
    int wait_status;
    std::string errors; // what the program wrote on standard error
};

struct piped_options {
    // The first this many bytes of the input go in, then a pause, then the
    // rest.
    std::size_t first_part = 0;
    int pause_ms = 0;
    // Standard input left non-blocking by whoever started the program.
    bool nonblocking_input = false;
    // Started with SIGPIPE ignored, and its output's reader already gone.
    bool sigpipe_ignored = false;
    bool output_closed = false;
    // Standard output left non-blocking, and its reader pausing this long
    // once the first output has come.
    bool nonblocking_output = false;
    int output_pause_ms = 0;
    // Opens what standard input is instead of the pipe: -1 leaves it
    // closed. The input is then not written.
    int (*open_input)() = nullptr;
    // A shared library preloaded into the program (LD_PRELOAD), and one
    // variable, NAME=VALUE, for it.
    const char* preload = nullptr;
    const char* preload_setting = nullptr;
};

piped_run run_piped(const std::string& input, const piped_options& options = {});
