// Times commands as whole processes, each with its input fed through a
// pipe and its output to a file in OUTPUT_DIR (tmpfs, so that no disk is
// timed), by their CPU time (user and system, from wait4), in alternating
// rounds.
//
// batch_cost PAIRS OUTPUT_DIR PROGRAM INPUT BASELINE BASELINE_INPUT [BASELINE_ARGUMENT]
//   the two commands side by side: the median, least and most of the
//   pairs' ratios of CPU time.
// batch_cost --per-pass ROUNDS OUTPUT_DIR LARGE_INPUT SMALL_INPUT PASSES PROGRAM FLOOR_LARGE FLOOR_SMALL
//   the cost of one more pass: each round runs the program on both inputs,
//   which differ by PASSES passes, and each floor on its own input, and
//   takes the difference of each pair; printed are the program's and the
//   floor's cost of a pass, and the median, least and most of the rounds'
//   ratios. The start of a process, the same in both runs, drops out.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// 1 s and 250000 us give 1000 + 250 = 1250 ms.
double milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

std::string output_path;

// The command's CPU time in milliseconds.
double run_once(char* const* command, const std::string& input)
{
    int feed[2];
    if (pipe(feed) != 0)
        std::exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(feed[0], 0);
        dup2(out, 1);
        close(feed[0]);
        close(feed[1]);
        execv(command[0], command);
        _exit(127);
    }
    close(feed[0]);
    for (std::size_t done = 0; done < input.size();) {
        ssize_t n = write(feed[1], input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(feed[1]);
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

struct spread {
    double median, least, most;
};
spread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

int side_by_side(int pairs, char** argv, int argc)
{
    char* program[] = {argv[0], nullptr};
    std::string input = read_file(argv[1]);
    char* baseline[] = {argv[2], argc > 4 ? argv[4] : nullptr, nullptr};
    std::string baseline_input = read_file(argv[3]);
    std::vector<double> ours, theirs, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        ours.push_back(run_once(program, input));
        theirs.push_back(run_once(baseline, baseline_input));
        ratios.push_back(ours.back() / theirs.back());
    }
    spread ratio = spread_of(ratios);
    std::printf("%-28s %8.2f ms CPU a run (median)\n%-28s %8.2f ms CPU a run (median)\n"
                "ratio of CPU time %.4g (least %.4g, most %.4g; %d pairs)\n",
                argv[0], spread_of(ours).median, argv[2], spread_of(theirs).median, ratio.median, ratio.least, ratio.most, pairs);
    return 0;
}

int per_pass(int rounds, char** argv)
{
    std::string large = read_file(argv[0]), small = read_file(argv[1]);
    double passes = std::atof(argv[2]);
    char* program[] = {argv[3], nullptr};
    char* floor_large[] = {argv[4], nullptr};
    char* floor_small[] = {argv[5], nullptr};
    std::vector<double> ours, theirs, ratios;
    for (int round = 0; round < rounds; ++round) {
        double mine = run_once(program, large) - run_once(program, small);
        double floor = run_once(floor_large, large) - run_once(floor_small, small);
        ours.push_back(mine * 1e3 / passes);
        theirs.push_back(floor * 1e3 / passes);
        ratios.push_back(mine / floor);
    }
    spread ratio = spread_of(ratios);
    std::printf("one more pass: the program %.3f us, the floor %.3f us (medians)\n"
                "ratio %.3f (least %.3f, most %.3f; %d rounds)\n",
                spread_of(ours).median, spread_of(theirs).median, ratio.median, ratio.least, ratio.most, rounds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    bool passes = argc > 1 && std::strcmp(argv[1], "--per-pass") == 0;
    int first = passes ? 2 : 1;
    if (argc < first + (passes ? 8 : 6)) {
        std::fprintf(stderr,
                     "usage: batch_cost PAIRS OUTPUT_DIR PROGRAM INPUT BASELINE BASELINE_INPUT [BASELINE_ARGUMENT]\n"
                     "       batch_cost --per-pass ROUNDS OUTPUT_DIR LARGE_INPUT SMALL_INPUT PASSES PROGRAM FLOOR_LARGE FLOOR_SMALL\n");
        return 2;
    }
    int count = std::atoi(argv[first]);
    output_path = std::string(argv[first + 1]) + "/batch_cost.out";
    return passes ? per_pass(count, argv + first + 2) : side_by_side(count, argv + first + 2, argc - first - 2);
}
