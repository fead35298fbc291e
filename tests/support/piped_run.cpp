/*
 * Runs the tested program once in a child process with pipes on its standard input, output and
 * error, and returns both texts with the wait status. The parent feeds input and drains both
 * outputs in one poll loop, which ends when both output ends are closed; only then does it reap
 * the child. The options set pauses, non-blocking ends, a closed output or another standard input.
 */
#include "tests/support/piped_run.hpp"

#include "tests/support/program_launch.hpp"
#include "tests/support/tested_program.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

piped_run run_piped(const std::string& input, const piped_options& options)
{
    int to_program[2], from_program[2], errors_of_program[2];
    if (pipe(to_program) != 0 || pipe(from_program) != 0 || pipe(errors_of_program) != 0)
        return {"", -1, ""};
    // O_NONBLOCK belongs to the open pipe end, so it survives the dup2 in the child.
    if (options.nonblocking_input)
        fcntl(to_program[0], F_SETFL, O_NONBLOCK);
    if (options.nonblocking_output)
        fcntl(from_program[1], F_SETFL, O_NONBLOCK);
    pid_t pid = fork();
    if (pid == 0) {
        // An ignored signal stays ignored across fork and execl, and the parent ignores SIGPIPE
        // after its first run, so the default must be restored here.
        signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        dup2(to_program[0], 0);
        if (options.open_input) {
            close(0);
            int input = options.open_input();
            // With 0 just closed, the new descriptor is usually 0 itself and already in place.
            if (input > 0) {
                dup2(input, 0);
                close(input);
            }
        }
        dup2(from_program[1], 1);
        dup2(errors_of_program[1], 2);
        // A write end of its own input left open here would keep the program from ever seeing end
        // of input.
        for (int fd : {to_program[0], to_program[1], from_program[0], from_program[1], errors_of_program[0], errors_of_program[1]})
            close(fd);
        preload_into_program(options.preload, options.preload_setting);
        execl(tested_program, "screenmem", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_program[0]);
    close(from_program[1]);
    close(errors_of_program[1]);
    if (options.output_closed) {
        close(from_program[0]);
        from_program[0] = -1;
    }
    // Input goes in while output comes out, so neither pipe fills up.
    std::string output, errors;
    std::size_t written = options.open_input ? input.size() : 0;
    bool paused = options.first_part == 0;
    bool output_paused = options.output_pause_ms == 0;
    pollfd fds[3] = {{from_program[0], POLLIN, 0}, {errors_of_program[0], POLLIN, 0}, {to_program[1], POLLOUT, 0}};
    signal(SIGPIPE, SIG_IGN);
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (written == input.size() && fds[2].fd >= 0) {
            close(to_program[1]);
            // poll skips a negative descriptor.
            fds[2].fd = -1;
        }
        // With first_part 3 and 10 bytes of input, 3 go out, then the pause, then the other 7.
        if (!paused && written == options.first_part) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pause_ms));
            paused = true;
        }
        poll(fds, 3, -1);
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR))) {
            std::size_t end = paused ? input.size() : options.first_part;
            ssize_t n = write(to_program[1], input.data() + written, end - written);
            // A failed write counts as all written, so the next turn closes the pipe.
            written = n > 0 ? written + static_cast<std::size_t>(n) : input.size();
        }
        for (int which = 0; which < 2; ++which) {
            if (fds[which].fd < 0 || (fds[which].revents & (POLLIN | POLLHUP)) == 0)
                continue;
            if (!output_paused) {
                std::this_thread::sleep_for(std::chrono::milliseconds(options.output_pause_ms));
                output_paused = true;
            }
            char bytes[65536];
            ssize_t n = read(fds[which].fd, bytes, sizeof bytes);
            if (n > 0) {
                (which == 0 ? output : errors).append(bytes, static_cast<std::size_t>(n));
            } else {
                close(fds[which].fd);
                fds[which].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0)
        close(to_program[1]);
    int status = -1;
    waitpid(pid, &status, 0);
    // This is the raw wait status, not an exit code.
    return {output, status, errors};
}
