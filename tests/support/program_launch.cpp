/*
 * Replaces the current process with the tested program, directly or under strace. Descriptors,
 * signal state and environment are set up beforehand because exec carries them over.
 */
#include "tests/support/program_launch.hpp"

#include "tests/support/tested_program.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

void preload_into_program(const char* preload, const char* setting)
{
    if (!preload)
        return;
    setenv("LD_PRELOAD", preload, 1);
    // putenv keeps the pointer itself, so setting must stay valid until the exec.
    if (setting)
        putenv(const_cast<char*>(setting));
    // A sanitized program wants its own runtime first; the preload wraps
    // calls of the C library and nothing of the sanitizer.
    std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    // Existing options stay in front: a=1 becomes a=1:verify_asan_link_order=0.
    setenv("ASAN_OPTIONS", (asan.empty() ? asan : asan + ":").append("verify_asan_link_order=0").c_str(), 1);
}

[[noreturn]] void exec_program(const terminal_session& session, const launch_options& options)
{
    // Ten of the ending signals dump core: not here.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(options.input_fd >= 0 ? options.input_fd : session.slave, 0);
    dup2(options.output_fd >= 0 ? options.output_fd : session.slave, 1);
    dup2(options.error_fd >= 0 ? options.error_fd : session.slave, 2);
    // The flag belongs to the open file description, so every descriptor duplicated from the same
    // one, session.slave included, becomes non-blocking too.
    if (options.nonblocking)
        fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    if (options.hangup_ignored)
        signal(SIGHUP, SIG_IGN);
    for (int ignored : {options.ignored_signal, options.also_ignored_signal})
        if (ignored != 0)
            signal(ignored, SIG_IGN);
    if (options.blocked_signal != 0) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, options.blocked_signal);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
    }
    // Ignored signals stay ignored across exec, so an inherited SIG_IGN is undone here.
    signal(SIGPIPE, SIG_DFL);
    preload_into_program(options.preload, options.preload_setting);
    close(session.master);
    close(session.slave);
    if (options.signal_actions_file)
        execlp("strace", "strace", "-qq", "-e", "trace=rt_sigaction", "-o", options.signal_actions_file, tested_program,
               static_cast<char*>(nullptr));
    else
        execl(tested_program, "screenmem", static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}
