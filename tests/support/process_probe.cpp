/*
 * Each call opens the process's /proc text anew, so a caller can poll it; a process that cannot be
 * read gives '?' or false, not an error.
 */
#include "tests/support/process_probe.hpp"

#include <cstdio>

char process_state(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* stat = std::fopen(path, "r");
    if (!stat)
        return '?';
    char state = '?';
    if (std::fscanf(stat, "%*d (%*[^)]) %c", &state) != 1)
        state = '?';
    std::fclose(stat);
    return state;
}

bool ignores(pid_t pid, int signal_number)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* status = std::fopen(path, "r");
    if (!status)
        return false;
    char line[256];
    unsigned long long ignored = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "SigIgn: %llx", &ignored) == 1)
            break;
    std::fclose(status);
    // Signal 1 is bit 0, so signal 20 is found by shifting right by 19.
    return (ignored >> (signal_number - 1) & 1) != 0;
}
