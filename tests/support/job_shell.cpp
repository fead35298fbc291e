#include "tests/support/job_shell.hpp"

#include "tests/support/process_probe.hpp"
#include "tests/support/program_launch.hpp"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The shell's part: puts the program in a process group of its own, in
// the foreground unless it starts in the background; moves the terminal
// between that group and its own on command; waits for the program to end
// and ends the same way. The child takes the terminal itself too, so that
// the program never starts before it is in the foreground.
[[noreturn]] void run_as_job(const terminal_session& session, const launch_options& options, int report_fd, int control_fd, int answer_fd)
{
    pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        if (!options.in_background) {
            signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(session.slave, getpid());
            signal(SIGTTOU, SIG_DFL);
        }
        close(control_fd);
        close(answer_fd);
        exec_program(session, options);
    }
    // As a shell does, so that it may move the terminal from the background.
    signal(SIGTTOU, SIG_IGN);
    setpgid(program, program);
    if (!options.in_background)
        tcsetpgrp(session.slave, program);
    ssize_t ignored = write(report_fd, &program, sizeof program);
    (void)ignored;
    int status = 0;
    for (;;) {
        pollfd command{control_fd, POLLIN, 0};
        if (poll(&command, 1, 20) > 0) {
            char what = 0;
            if (read(control_fd, &what, 1) == 1) {
                tcsetpgrp(session.slave, what == 'f' ? program : getpgrp());
                ignored = write(answer_fd, &what, 1);
            }
        }
        pid_t ended = waitpid(program, &status, WNOHANG);
        if (ended == program || (ended < 0 && errno != EINTR))
            break;
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

namespace {

bool tell_shell(terminal_session& session, char what)
{
    char answer = 0;
    pollfd answered{session.shell_answer, POLLIN, 0};
    return write(session.shell_control, &what, 1) == 1 && poll(&answered, 1, 10000) == 1 && read(session.shell_answer, &answer, 1) == 1 &&
           answer == what;
}

} // namespace

bool give_terminal_to_job(terminal_session& session)
{
    return tell_shell(session, 'f');
}

bool take_terminal_back(terminal_session& session)
{
    return tell_shell(session, 'b');
}

bool wait_for_stop(terminal_session& session)
{
    return wait_until(session, [&] { return process_state(session.program) == 'T'; });
}
