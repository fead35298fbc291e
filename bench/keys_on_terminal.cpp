// Types a whole pass key by key on a pseudo-terminal, waiting after each
// key, with the program under strace, and counts its reads of the keys and
// its writes to the screen.
#include "tests/support/terminal_session.hpp"
#include "tests/support/tested_program.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

// The program under strace, which the script runs.
const char* const tested_program = SCREENMEM_PROGRAM;

int main()
{
    const std::string keys = "8\r16\r640\r480\r9\x7fn";
    terminal_session session = start_on_terminal();
    if (!wait_for_output(session, "(2-64)      :")) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    for (char key : keys) {
        type(session, std::string(1, key));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        wait_for_output(session, "");
    }
    wait_for_exit(session);
    finish(session);

    // From the first read of a key on: every call a key costs.
    std::ifstream trace(std::getenv("TRACE"));
    int reads = 0, writes = 0, others = 0, most_writes_per_read = 0, writes_since_read = 0;
    for (std::string line; std::getline(trace, line);) {
        if (line.rfind("read(0,", 0) == 0) {
            ++reads;
            writes_since_read = 0;
        } else if (reads == 0) {
            continue;
        } else if (line.rfind("write(1,", 0) == 0) {
            ++writes;
            most_writes_per_read = std::max(most_writes_per_read, ++writes_since_read);
        } else {
            ++others;
        }
    }
    std::printf("keys typed %zu, reads of the keys %d (the last one at the end counts too), writes %d, most writes after one read %d,\n"
                "other calls (waits, signal masks) %d: %.2f system calls a key\n",
                keys.size(), reads, writes, most_writes_per_read, others,
                static_cast<double>(reads + writes + others) / static_cast<double>(keys.size()));
}
