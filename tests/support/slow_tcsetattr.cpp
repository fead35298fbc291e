// Preloaded into the program (LD_PRELOAD) to stretch the time that
// setting a terminal's modes takes, as on a loaded machine: each
// tcsetattr sets the modes, then waits a millisecond, or as many as
// SCREENMEM_TCSETATTR_PAUSE_MS says, before it returns. A signal that
// lands in that pause finds the modes just set.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <termios.h>
#include <time.h>

namespace {
using tcsetattr_function = int (*)(int, int, const termios*);
// Looked up before main, so that the first call from a signal handler
// does no lookup.
const auto real_tcsetattr = reinterpret_cast<tcsetattr_function>(dlsym(RTLD_NEXT, "tcsetattr"));
const char* const pause_setting = std::getenv("SCREENMEM_TCSETATTR_PAUSE_MS");
const long pause_ms = pause_setting ? std::atol(pause_setting) : 1;
} // namespace

extern "C" int tcsetattr(int fd, int action, const termios* modes)
{
    int result = real_tcsetattr(fd, action, modes);
    int saved_errno = errno;
    timespec pause{pause_ms / 1000, pause_ms % 1000 * 1000000};
    nanosleep(&pause, nullptr);
    errno = saved_errno;
    return result;
}
