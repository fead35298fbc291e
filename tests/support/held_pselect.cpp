// Preloaded into the program (LD_PRELOAD) to hold it, once, at the start
// of its wait for a key: after its last look for a line to write again and
// before pselect lets a continue in. SCREENMEM_HOLD_PSELECT names two
// descriptors, "HELD,GO": the first pselect writes a byte to HELD, then
// waits for a byte from GO, whatever signals come meanwhile, and only then
// waits as the program asked. A test sends its signals and keys while the
// program is held there, with no timing to get right.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/select.h>
#include <unistd.h>

namespace {
using pselect_function = int (*)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*);
const auto real_pselect = reinterpret_cast<pselect_function>(dlsym(RTLD_NEXT, "pselect"));
bool held = false;

void hold_once()
{
    int held_fd = -1, go_fd = -1;
    const char* fds = std::getenv("SCREENMEM_HOLD_PSELECT");
    if (held || !fds || std::sscanf(fds, "%d,%d", &held_fd, &go_fd) != 2)
        return;
    held = true;
    char byte = 'h';
    while (write(held_fd, &byte, 1) < 0 && errno == EINTR) {}
    while (read(go_fd, &byte, 1) < 0 && errno == EINTR) {}
}
} // namespace

extern "C" int pselect(int count, fd_set* readable, fd_set* writable, fd_set* failed, const timespec* timeout, const sigset_t* mask)
{
    int saved_errno = errno;
    hold_once();
    errno = saved_errno;
    return real_pselect(count, readable, writable, failed, timeout, mask);
}
