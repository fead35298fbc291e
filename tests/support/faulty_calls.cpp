// Preloaded into the program (LD_PRELOAD) to make one call of the C
// library fail as a faulty disk, pipe or terminal makes it fail.
// SCREENMEM_FAULT says which:
// - read-fails-after=N: standard input gives its first N bytes, then
//   every read of it fails with EIO;
// - first-write-fails: the first write to standard output fails with
//   ENOSPC, and the rest pass, as on a disk that got room again;
// - second-write-fails: the first write to standard output passes, and
//   every one after it fails with EIO;
// - restore-fails: setting modes with ICANON in them, the modes as found,
//   fails with EIO;
// - stack-runs-out: the first read of standard input uses up the stack.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

namespace {
using read_function = ssize_t (*)(int, void*, size_t);
using write_function = ssize_t (*)(int, const void*, size_t);
using tcsetattr_function = int (*)(int, int, const termios*);
// Looked up before main, so that a call from a signal handler does no
// lookup.
const auto real_read = reinterpret_cast<read_function>(dlsym(RTLD_NEXT, "read"));
const auto real_write = reinterpret_cast<write_function>(dlsym(RTLD_NEXT, "write"));
const auto real_tcsetattr = reinterpret_cast<tcsetattr_function>(dlsym(RTLD_NEXT, "tcsetattr"));
const char* const fault = std::getenv("SCREENMEM_FAULT");

bool fault_is(const char* name)
{
    return fault != nullptr && std::strncmp(fault, name, std::strlen(name)) == 0;
}

std::size_t read_so_far = 0;
int writes = 0;
bool stack_used_up = false;

// Each call takes another page of the stack, until there is none.
[[gnu::noinline]] int use_up_the_stack(int depth)
{
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    return use_up_the_stack(depth + 1) + page[0];
}
} // namespace

extern "C" ssize_t read(int fd, void* bytes, size_t size)
{
    if (fd == 0 && fault_is("stack-runs-out") && !stack_used_up) {
        stack_used_up = true;
        return use_up_the_stack(0);
    }
    if (fd != 0 || !fault_is("read-fails-after="))
        return real_read(fd, bytes, size);
    std::size_t limit = std::strtoul(std::strchr(fault, '=') + 1, nullptr, 10);
    if (read_so_far >= limit) {
        errno = EIO;
        return -1;
    }
    ssize_t result = real_read(fd, bytes, size < limit - read_so_far ? size : limit - read_so_far);
    if (result > 0)
        read_so_far += static_cast<std::size_t>(result);
    return result;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size)
{
    if (fd == 1 && ++writes == 1 && fault_is("first-write-fails")) {
        errno = ENOSPC;
        return -1;
    }
    if (fd == 1 && writes > 1 && fault_is("second-write-fails")) {
        errno = EIO;
        return -1;
    }
    return real_write(fd, bytes, size);
}

extern "C" int tcsetattr(int fd, int action, const termios* modes)
{
    if (fault_is("restore-fails") && (modes->c_lflag & ICANON) != 0) {
        errno = EIO;
        return -1;
    }
    return real_tcsetattr(fd, action, modes);
}
