// Starts each of two programs many times, keys from a file and output to
// /dev/null, in alternating rounds, and prints the least, median and most
// wall time of a run of each, and the same of the rounds' ratios of the
// first to the second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double run_once(const char* program, const char* keys)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(keys, O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

struct spread {
    double least, median, most;
};
spread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: launch_cost KEYS RUNS PROGRAM BASELINE\n");
        return 2;
    }
    int runs = std::atoi(argv[2]);
    std::vector<double> times[2], ratios;
    for (int round = 0; round < runs; ++round) {
        for (int which = 0; which < 2; ++which)
            times[which].push_back(run_once(argv[3 + which], argv[1]));
        ratios.push_back(times[0].back() / times[1].back());
    }
    for (int which = 0; which < 2; ++which) {
        spread run = spread_of(times[which]);
        std::printf("%-28s %8.1f us a run (least %.1f, most %.1f)\n", argv[3 + which], run.median, run.least, run.most);
    }
    spread ratio = spread_of(ratios);
    std::printf("ratio %.3f (least %.3f, most %.3f; %d rounds)\n", ratio.median, ratio.least, ratio.most, runs);
}
