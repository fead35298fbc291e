// A platform adapter of the tests' own, linked with the real console core
// in place of the POSIX or Windows one: its input comes from a string in
// reads of a chosen size, a continue can come before any read, and a write
// can fail at a chosen byte.
#pragma once

#include "console/platform.hpp"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

struct fake_platform {
    screenmem::input_kind kind = screenmem::input_kind::lines;
    int erase_key = -1;
    std::string input;
    std::size_t read_size = 4096;
    // The sizes of the first reads, one each, before read_size takes over.
    std::vector<std::size_t> read_sizes;
    // Before these reads (counted from 0) a continue wants the line
    // written again.
    std::set<std::size_t> continues_before;
    // A read fails once this many bytes of the input are read.
    std::size_t read_fails_at = std::string::npos;
    // The output fails once this many bytes are written.
    std::size_t fails_at = std::string::npos;
    // What happened.
    std::size_t next = 0;
    std::size_t reads = 0;
    std::string written;
    // How much was written when each continue came.
    std::vector<std::size_t> continued_at;
    bool closed = false;
    bool close_saw_write_failed = false;
};

// The one the adapter's functions use; reset it before each session.
fake_platform& the_platform();
