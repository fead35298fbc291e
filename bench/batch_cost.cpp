// Runs two commands in alternating pairs, each with its input fed through
// a pipe and its output to /dev/null, and prints the median wall time of
// each and the median of the pairs' ratios.
// Usage: batch_cost PAIRS PROGRAM INPUT BASELINE BASELINE_INPUT [BASELINE_ARGUMENT]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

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

double run_once(char* const* command, const std::string& input)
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
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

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
    signal(SIGPIPE, SIG_IGN);
    int pairs = std::atoi(argv[1]);
    char* program[] = {argv[2], nullptr};
    std::string input = read_file(argv[3]);
    char* baseline[] = {argv[4], argc > 6 ? argv[6] : nullptr, nullptr};
    std::string baseline_input = read_file(argv[5]);
    std::vector<double> ours, theirs, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        ours.push_back(run_once(program, input));
        theirs.push_back(run_once(baseline, baseline_input));
        ratios.push_back(ours.back() / theirs.back());
    }
    std::printf("%-28s %8.2f ms a run (median)\n%-28s %8.2f ms a run (median)\nratio %.4f (median of %d pairs)\n", argv[2], median(ours),
                argv[4], median(theirs), median(ratios), pairs);
}
