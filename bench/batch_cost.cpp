// Runs two commands in alternating pairs, each with its input fed through
// a pipe and its output to /dev/null, and prints the median CPU time (user
// and system, from wait4) and wall time of each, and the median of the
// pairs' ratios of CPU time.
// Usage: batch_cost PAIRS PROGRAM INPUT BASELINE BASELINE_INPUT [BASELINE_ARGUMENT]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const char* path)
{
    std::string bytes;
    FILE* file = std::fopen(path, "rb");
    char part[65536];
    for (std::size_t n; file && (n = std::fread(part, 1, sizeof part, file)) > 0;)
        bytes.append(part, n);
    if (file)
        std::fclose(file);
    return bytes;
}

struct cost {
    double cpu_ms;
    double wall_ms;
};

// 1 s and 250000 us give 1000 + 250 = 1250 ms.
double milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// command is a null-terminated argument list whose first entry is the path itself, as execv does
// not search PATH.
cost run_once(char* const* command, const std::string& input)
{
    auto start = std::chrono::steady_clock::now();
    int feed[2];
    if (pipe(feed) != 0)
        std::exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open("/dev/null", O_WRONLY);
        dup2(feed[0], 0);
        dup2(out, 1);
        close(feed[0]);
        // While the child held its own copy of the writing end, its standard input would never
        // reach end of file.
        close(feed[1]);
        execv(command[0], command);
        _exit(127);
    }
    // With no reader left here, a write fails once the child is gone instead of blocking on a full
    // pipe.
    close(feed[0]);
    // A write may take only part of the bytes, so done advances by what was taken; an error ends
    // the feeding early.
    for (std::size_t done = 0; done < input.size();) {
        ssize_t n = write(feed[1], input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Must come before wait4: a child that reads to the end of its input would otherwise never
    // exit.
    close(feed[1]);
    int status;
    rusage usage{};
    // The usage is this child's own, not a running total over earlier runs.
    wait4(pid, &status, 0, &usage);
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime), wall};
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; of four, it
// returns the third smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: batch_cost PAIRS PROGRAM INPUT BASELINE BASELINE_INPUT [BASELINE_ARGUMENT]\n");
        return 2;
    }
    // Lets the write in run_once return an error when a command exits with input unread, rather
    // than ending this process.
    signal(SIGPIPE, SIG_IGN);
    int pairs = std::atoi(argv[1]);
    char* program[] = {argv[2], nullptr};
    std::string input = read_file(argv[3]);
    // Without the optional argument, the first null already ends the list.
    char* baseline[] = {argv[4], argc > 6 ? argv[6] : nullptr, nullptr};
    std::string baseline_input = read_file(argv[5]);
    std::vector<double> ours, theirs, ours_wall, theirs_wall, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        cost mine = run_once(program, input);
        cost other = run_once(baseline, baseline_input);
        ours.push_back(mine.cpu_ms);
        theirs.push_back(other.cpu_ms);
        ours_wall.push_back(mine.wall_ms);
        theirs_wall.push_back(other.wall_ms);
        // Divided within the pair, so a slowdown across both runs largely cancels.
        ratios.push_back(mine.cpu_ms / other.cpu_ms);
    }
    std::printf("%-28s %8.2f ms CPU, %8.2f ms wall a run (medians)\n%-28s %8.2f ms CPU, %8.2f ms wall a run (medians)\n"
                "ratio of CPU time %.4g (median of %d pairs)\n",
                argv[2], median(ours), median(ours_wall), argv[4], median(theirs), median(theirs_wall), median(ratios), pairs);
}
