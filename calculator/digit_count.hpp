// The number of decimal digits of a whole number, on which the report's
// alignment rests and by which the six-decimal text knows its length.
#pragma once

#include <bit>
#include <cstdint>

namespace screenmem {

namespace digit_count_detail {

struct powers_of_ten {
    std::uint64_t of[20];
    constexpr powers_of_ten() : of{}
    {
        std::uint64_t power = 1;
        for (auto& entry : of) {
            entry = power;
            power *= 10;
        }
    }
};
inline constexpr powers_of_ten powers;

} // namespace digit_count_detail

// Number of decimal digits of value; 0 has one. By the bit length, with no
// loop: a loop whose length is a random figure's digit count is guessed
// wrong about once a figure. 1233 / 4096 is just above log10(2), so guess
// is the count of a number of that bit length, or one more; the table
// says which.
constexpr std::uint8_t digit_count(std::uint64_t value)
{
    // value | 1 has the digits of value (an odd number is never a power of
    // ten), and 0 counts as 1.
    std::uint64_t odd = value | 1;
    auto guess = static_cast<unsigned>(std::bit_width(odd)) * 1233u >> 12;
    return static_cast<std::uint8_t>(guess + 1 - (odd < digit_count_detail::powers.of[guess] ? 1 : 0));
}

} // namespace screenmem
