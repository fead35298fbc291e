// The program's own printf for its texts, into the port's buffer.
#include "calculator/print.hpp"

namespace screenmem {

void put_text_in_parts(const console_port& port, const char* bytes, std::size_t size)
{
    // With capacity 8 and 5 used, 10 bytes go as 3, then 7 after a flush that empties the buffer;
    // an exact fit stays unsent.
    while (size > port.capacity - *port.used) {
        std::size_t part = port.capacity - *port.used;
        std::memcpy(port.buffer + *port.used, bytes, part);
        *port.used += part;
        bytes += part;
        size -= part;
        // The flush itself must lower *port.used: left at capacity, it makes part 0 and the loop
        // endless.
        port.flush(port.context);
    }
    std::memcpy(port.buffer + *port.used, bytes, size);
    *port.used += size;
}

void print_detail::put_key_in_parts(const console_port& port, std::uint8_t key)
{
    char character = static_cast<char>(key);
    put_text_in_parts(port, &character, 1);
}

} // namespace screenmem
