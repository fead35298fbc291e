// Prints a digest of natural_log_fixed over every colour count, 2 to 2^25,
// and every 2^20th value in full. Built once on each 128-bit path, the two
// must print the same.
#include "calculator/logarithm.hpp"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>

using namespace screenmem;

int main()
{
    std::uint64_t digest = 0;
    for (std::uint32_t colors = 2; colors <= 33554432; ++colors) {
        uint128 value = natural_log_fixed(colors);
        // A multiply-rotate mix: any bit that differs changes the digest.
        for (std::uint64_t half : {value.high(), value.low()}) {
            digest = (digest ^ half) * 0x9e3779b97f4a7c15u;
            digest = (digest << 29) | (digest >> 35);
        }
        if (colors % (1u << 20) == 0)
            std::printf("%" PRIu32 " %016" PRIx64 "%016" PRIx64 "\n", colors, value.high(), value.low());
    }
    std::printf("digest %016" PRIx64 "\n", digest);
}
