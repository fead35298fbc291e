#include "tests/support/program_launch.hpp"

#include "tests/support/tested_program.hpp"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

[[noreturn]] void exec_program(const terminal_session& session, const launch_options& options)
{
    // Ten of the ending signals dump core: not here.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(session.slave, 0);
    dup2(options.output_fd >= 0 ? options.output_fd : session.slave, 1);
    dup2(options.error_fd >= 0 ? options.error_fd : session.slave, 2);
    if (options.nonblocking)
        fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    if (options.hangup_ignored)
        signal(SIGHUP, SIG_IGN);
    if (options.ignored_signal != 0)
        signal(options.ignored_signal, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
    close(session.master);
    close(session.slave);
    if (options.signal_actions_file)
        execlp("strace", "strace", "-qq", "-e", "trace=rt_sigaction", "-o", options.signal_actions_file, tested_program,
               static_cast<char*>(nullptr));
    else
        execl(tested_program, "screenmem", static_cast<char*>(nullptr));
    _exit(127);
}
