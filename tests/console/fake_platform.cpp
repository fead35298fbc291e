/*
 * Stands in for the terminal with one shared record. Tests assign it before a session, reads
 * advance through its input, writes append to its output, and the close notes whether a write
 * failed. Positions carry over between calls, so each session needs a fresh assignment.
 */
#include "tests/console/fake_platform.hpp"

#include <algorithm>

fake_platform& the_platform()
{
    static fake_platform platform;
    return platform;
}

namespace screenmem {

platform_start platform_open()
{
    return {the_platform().kind, the_platform().erase_key};
}

platform_input platform_read(input_kind /*kind*/, char* bytes, std::size_t size)
{
    fake_platform& platform = the_platform();
    // Erasing the entry makes the continue come once; reads stays as it is, so the next call
    // performs that same read.
    if (platform.continues_before.erase(platform.reads) > 0) {
        platform.continued_at.push_back(platform.written.size());
        return {0, true, 0};
    }
    std::size_t wanted = platform.reads < platform.read_sizes.size() ? platform.read_sizes[platform.reads] : platform.read_size;
    ++platform.reads;
    if (platform.next >= platform.read_fails_at)
        return {0, false, 5}; // EIO
    // Stops a read exactly at the failing byte, so the error comes on the following call.
    wanted = std::min(wanted, platform.read_fails_at - platform.next);
    std::size_t part = std::min({size, wanted, platform.input.size() - platform.next});
    platform.input.copy(bytes, part, platform.next);
    platform.next += part;
    return {part, false, 0};
}

int platform_write(const char* bytes, std::size_t size)
{
    fake_platform& platform = the_platform();
    // With fails_at 100 and 96 bytes written, a write of 16 appends 4 and fails.
    std::size_t room =
        platform.fails_at == std::string::npos ? size : platform.fails_at - std::min(platform.fails_at, platform.written.size());
    platform.written.append(bytes, std::min(size, room));
    return size <= room ? 0 : 28; // ENOSPC
}

int platform_close(input_kind /*kind*/, int status, int read_error, int write_error, bool /*line_started*/)
{
    fake_platform& platform = the_platform();
    platform.closed = true;
    platform.close_saw_write_failed = write_error != 0;
    return write_error != 0 || read_error != 0 ? 1 : status;
}

} // namespace screenmem
