// Many passes through one pipe in one process: the program's own peak
// memory stays that of a thousand passes (by then the logarithm's table is all
// in memory, which one pass touches a page of), and sampled reports are
// those that a single pass with the same entries prints.
// Usage: long_run PASSES
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/personality.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

struct run_result {
    int wait_status;
    long peak_kilobytes;
};

// A number that a /proc file of the process gives after name, or -1.
long proc_figure(pid_t pid, const char* file, const std::string& name)
{
    std::ifstream stream("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(stream, line);)
        if (line.compare(0, name.size(), name) == 0)
            return std::atol(line.c_str() + name.size());
    return -1;
}

// The input goes in through a pipe, all of it but its last line; once the
// program has read it all and waits for that line, its own peak memory
// (VmHWM) is read, and then the last line goes in. ru_maxrss would not
// do: for a forked child it also counts the parent's pages that the child
// held until its exec.
run_result run(const std::string& input_path, const std::string& output_path)
{
    std::string input = read_file(input_path);
    std::size_t last_line = input.rfind('\n', input.size() - 2) + 1;
    int feed[2];
    if (pipe(feed) != 0)
        return {-1, -1};
    pid_t pid = fork();
    if (pid == 0) {
        // Without address randomisation the peak is the same from run to
        // run; with it, it wanders by some 100 kB whatever the input.
        personality(ADDR_NO_RANDOMIZE);
        int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(feed[0], 0);
        dup2(out, 1);
        close(feed[0]);
        close(feed[1]);
        execl(SCREENMEM_PROGRAM, "screenmem", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(feed[0]);
    auto send = [&feed](const char* bytes, std::size_t size) {
        for (std::size_t done = 0; done < size;) {
            ssize_t n = write(feed[1], bytes + done, size - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    };
    send(input.data(), last_line);
    // Read all, and asleep: waiting for more, its output of that done.
    auto waiting = [pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string fields;
        std::getline(stat, fields);
        std::size_t end_of_name = fields.rfind(')');
        return end_of_name != std::string::npos && fields.compare(end_of_name, 3, ") S") == 0;
    };
    for (long read = 0; read >= 0 && (read < static_cast<long>(last_line) || !waiting());) {
        usleep(1000);
        read = proc_figure(pid, "io", "rchar: ");
    }
    long peak = proc_figure(pid, "status", "VmHWM:");
    send(input.data() + last_line, input.size() - last_line);
    close(feed[1]);
    int status = -1;
    waitpid(pid, &status, 0);
    return {status, peak};
}

std::string entry_of(long pass)
{
    char text[64];
    std::snprintf(text, sizeof text, "%ld\n%ld\n%ld\n%ld\n", 1 + pass % 64, 2 + (pass * 7919) % 33554431, pass % 65536,
                  (pass * 31) % 65536);
    return text;
}

const std::string question = "Do you wish to repeat it again?";

} // namespace

int main(int argc, char** argv)
{
    long passes = argc > 1 ? std::atol(argv[1]) : 100000;
    std::string directory = "long_run.work";
    mkdir(directory.c_str(), 0700);
    std::string input = directory + "/passes.keys", output = directory + "/passes.out";
    auto write_keys = [](const std::string& path, long count) {
        std::ofstream keys(path);
        for (long pass = 0; pass < count; ++pass)
            keys << entry_of(pass) << (pass + 1 == count ? "n\n" : "y\n");
    };
    write_keys(input, passes);
    run_result many = run(input, output);
    std::string few_input = directory + "/few.keys";
    write_keys(few_input, 1000);
    run_result few = run(few_input, directory + "/few.out");

    std::string one_input = directory + "/one.keys", one_output = directory + "/one.out";
    std::ofstream(one_input) << entry_of(passes / 2) << "n\n";
    run_result one = run(one_input, one_output);

    int failures = 0;
    if (!WIFEXITED(many.wait_status) || WEXITSTATUS(many.wait_status) != 0) {
        std::printf("FAILED: %ld passes ended with wait status %d\n", passes, many.wait_status);
        ++failures;
    }
    std::printf("peak memory: %ld kB for %ld passes, %ld kB for 1000, %ld kB for one\n", many.peak_kilobytes, passes, few.peak_kilobytes,
                one.peak_kilobytes);
    if (many.peak_kilobytes < 0 || few.peak_kilobytes < 0) {
        std::printf("FAILED: the peak memory could not be read\n");
        ++failures;
    } else if (many.peak_kilobytes > few.peak_kilobytes) {
        std::printf("FAILED: the long run took more memory than 1000 passes\n");
        ++failures;
    }

    // Every sampled pass's text, from its first prompt to the question,
    // must be what one pass with its entries prints.
    long sample_every = passes > 50 ? passes / 50 : 1;
    std::ifstream stream(output, std::ios::binary);
    std::string pass_text;
    long pass = 0, sampled = 0;
    for (char c; stream.get(c);) {
        pass_text += c;
        if (pass_text.size() < question.size() || pass_text.compare(pass_text.size() - question.size(), question.size(), question) != 0)
            continue;
        stream.get(c); // the echoed answer
        if (pass % sample_every == 0 || pass + 1 == passes) {
            std::ofstream(one_input) << entry_of(pass) << "n\n";
            run(one_input, one_output);
            std::string single = read_file(one_output);
            if (single != pass_text + "n") {
                std::printf("FAILED: pass %ld printed\n%s\nbut alone it prints\n%s\n", pass, pass_text.c_str(), single.c_str());
                ++failures;
            }
            ++sampled;
        }
        pass_text.clear();
        ++pass;
    }
    if (pass != passes) {
        std::printf("FAILED: %ld passes in the output, %ld expected\n", pass, passes);
        ++failures;
    }
    std::printf("%ld passes, %ld sampled reports compared\n", pass, sampled);
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
