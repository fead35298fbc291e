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

platform_input platform_read(char* bytes, std::size_t size)
{
    fake_platform& platform = the_platform();
    if (platform.continues_before.erase(platform.reads) > 0)
        return {0, true};
    ++platform.reads;
    std::size_t part = std::min({size, platform.read_size, platform.input.size() - platform.next});
    platform.input.copy(bytes, part, platform.next);
    platform.next += part;
    return {part, false};
}

bool platform_write(const char* bytes, std::size_t size)
{
    fake_platform& platform = the_platform();
    std::size_t room =
        platform.fails_at == std::string::npos ? size : platform.fails_at - std::min(platform.fails_at, platform.written.size());
    platform.written.append(bytes, std::min(size, room));
    return size <= room;
}

int platform_close(int status, bool write_failed)
{
    the_platform().closed = true;
    the_platform().close_saw_write_failed = write_failed;
    return write_failed ? 1 : status;
}

} // namespace screenmem
