// Starts each of two programs many times, keys from a file and output to
// /dev/null, in alternating rounds, and prints the mean wall time of a run
// and the ratio of the first to the second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

static double run_once(const char* program, const char* keys)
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

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: launch_cost KEYS RUNS PROGRAM BASELINE\n");
        return 2;
    }
    int runs = std::atoi(argv[2]);
    double total[2] = {0, 0};
    for (int round = 0; round < runs; ++round)
        for (int which = 0; which < 2; ++which)
            total[which] += run_once(argv[3 + which], argv[1]);
    std::printf("%-28s %8.1f us a run\n%-28s %8.1f us a run\nratio %.3f\n", argv[3], total[0] / runs, argv[4], total[1] / runs,
                total[0] / total[1]);
}
