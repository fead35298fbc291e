// Preloaded into the program (LD_PRELOAD) to stretch the time that
// setting a terminal's modes takes, as on a loaded machine: each
// tcsetattr sets the modes, then waits a millisecond before it returns.
// A stop signal that lands in that millisecond finds the modes just set.
#include <cerrno>
#include <dlfcn.h>
#include <termios.h>
#include <time.h>

namespace {
using tcsetattr_function = int (*)(int, int, const termios*);
// Looked up before main, so that the first call from a signal handler
// does no lookup.
const auto real_tcsetattr = reinterpret_cast<tcsetattr_function>(dlsym(RTLD_NEXT, "tcsetattr"));
} // namespace

extern "C" int tcsetattr(int fd, int action, const termios* modes)
{
    int result = real_tcsetattr(fd, action, modes);
    int saved_errno = errno;
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
    errno = saved_errno;
    return result;
}
