// The output's ways through a full buffer, out of line: they are rare.
#include "calculator/text_output.hpp"

namespace screenmem {

void put_text_in_parts(text_output& output, const char* bytes, std::size_t size)
{
    while (size > output.capacity - output.used) {
        std::size_t part = output.capacity - output.used;
        std::memcpy(output.bytes + output.used, bytes, part);
        output.used += part;
        bytes += part;
        size -= part;
        flush(output);
    }
    std::memcpy(output.bytes + output.used, bytes, size);
    output.used += size;
}

void put_byte_in_parts(text_output& output, char byte)
{
    put_text_in_parts(output, &byte, 1);
}

} // namespace screenmem
