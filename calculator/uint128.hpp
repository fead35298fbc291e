// An unsigned 128-bit integer of the program's own, with the arithmetic
// the extended type and the logarithm need: full 64 x 64 products,
// truncated products, division by a 64-bit divisor (quotients may pass
// 2^64), shifts, masks, compares and the bit length. Everything is
// constexpr, so that constants built from it can be constinit.
//
// Where the compiler has unsigned __int128 the type is a thin wrapper over
// it; elsewhere (32-bit targets, other compilers) it is plain C++ on two
// 64-bit halves. Both give the same bits for every operation; defining
// SCREENMEM_PORTABLE_UINT128 chooses the portable one everywhere, so that
// the tests can run it on any machine.
#pragma once

#include <bit>
#include <cstdint>

namespace screenmem {

// The bit length of high x 2^64 + low, as both types count it.
constexpr int bit_length_of_halves(std::uint64_t high, std::uint64_t low)
{
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
}

// The two halves: 32-bit pieces for the product, long division in base
// 2^32 for the quotient.
class portable_uint128 {
  public:
    constexpr portable_uint128() = default;
    constexpr portable_uint128(std::uint64_t low) : high_(0), low_(low) {} // NOLINT(google-explicit-constructor): an integer widens
    constexpr portable_uint128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    constexpr std::uint64_t high() const { return high_; }
    constexpr std::uint64_t low() const { return low_; }

    static constexpr portable_uint128 product(std::uint64_t a, std::uint64_t b)
    {
        constexpr std::uint64_t mask = 0xffffffffu;
        std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
        std::uint64_t low = a0 * b0;
        std::uint64_t middle1 = a1 * b0 + (low >> 32);
        std::uint64_t middle2 = a0 * b1 + (middle1 & mask);
        std::uint64_t high = a1 * b1 + (middle1 >> 32) + (middle2 >> 32);
        return {high, (middle2 << 32) | (low & mask)};
    }

    friend constexpr portable_uint128 operator+(portable_uint128 a, portable_uint128 b)
    {
        std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1u : 0u), low};
    }
    friend constexpr portable_uint128 operator-(portable_uint128 a, portable_uint128 b)
    {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1u : 0u), a.low_ - b.low_};
    }
    // Truncated to 128 bits.
    friend constexpr portable_uint128 operator*(portable_uint128 a, portable_uint128 b)
    {
        portable_uint128 low = product(a.low_, b.low_);
        return {low.high_ + a.low_ * b.high_ + a.high_ * b.low_, low.low_};
    }
    friend constexpr portable_uint128 operator<<(portable_uint128 a, int shift)
    {
        if (shift == 0)
            return a;
        if (shift >= 64)
            return {a.low_ << (shift - 64), 0};
        return {(a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift};
    }
    friend constexpr portable_uint128 operator>>(portable_uint128 a, int shift)
    {
        if (shift == 0)
            return a;
        if (shift >= 64)
            return {0, a.high_ >> (shift - 64)};
        return {a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift))};
    }
    friend constexpr portable_uint128 operator&(portable_uint128 a, portable_uint128 b) { return {a.high_ & b.high_, a.low_ & b.low_}; }
    friend constexpr portable_uint128 operator|(portable_uint128 a, portable_uint128 b) { return {a.high_ | b.high_, a.low_ | b.low_}; }
    friend constexpr portable_uint128 operator~(portable_uint128 a) { return {~a.high_, ~a.low_}; }
    friend constexpr bool operator==(portable_uint128 a, portable_uint128 b) = default;
    friend constexpr bool operator<(portable_uint128 a, portable_uint128 b)
    {
        return a.high_ < b.high_ || (a.high_ == b.high_ && a.low_ < b.low_);
    }
    friend constexpr bool operator>(portable_uint128 a, portable_uint128 b) { return b < a; }
    friend constexpr bool operator<=(portable_uint128 a, portable_uint128 b) { return !(b < a); }
    friend constexpr bool operator>=(portable_uint128 a, portable_uint128 b) { return !(a < b); }

    // a / divisor and a % divisor, divisor > 0.
    friend constexpr portable_uint128 operator/(portable_uint128 a, std::uint64_t divisor)
    {
        std::uint64_t remainder = a.high_ % divisor;
        return {a.high_ / divisor, divide_two_words(remainder, a.low_, divisor, remainder)};
    }
    friend constexpr std::uint64_t operator%(portable_uint128 a, std::uint64_t divisor)
    {
        std::uint64_t remainder = a.high_ % divisor;
        divide_two_words(remainder, a.low_, divisor, remainder);
        return remainder;
    }

    constexpr int bit_length() const { return bit_length_of_halves(high_, low_); }

    // (high x 2^64 + low) / divisor for high < divisor, so that the
    // quotient has 64 bits: two steps of schoolbook division in base 2^32
    // on the normalised divisor, each digit estimated from the top two
    // digits and corrected at most twice.
    static constexpr std::uint64_t divide_two_words(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder)
    {
        constexpr std::uint64_t base = std::uint64_t{1} << 32;
        int shift = std::countl_zero(divisor);
        divisor <<= shift;
        std::uint64_t divisor1 = divisor >> 32, divisor0 = divisor & (base - 1);
        std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
        low <<= shift;
        std::uint64_t low1 = low >> 32, low0 = low & (base - 1);
        std::uint64_t digit1 = estimate_digit(top, low1, divisor1, divisor0);
        std::uint64_t middle = top * base + low1 - digit1 * divisor;
        std::uint64_t digit0 = estimate_digit(middle, low0, divisor1, divisor0);
        remainder = (middle * base + low0 - digit0 * divisor) >> shift;
        return digit1 * base + digit0;
    }

  private:
    static constexpr std::uint64_t estimate_digit(std::uint64_t top, std::uint64_t next, std::uint64_t divisor1, std::uint64_t divisor0)
    {
        constexpr std::uint64_t base = std::uint64_t{1} << 32;
        std::uint64_t digit = top / divisor1;
        std::uint64_t rest = top - digit * divisor1;
        while (digit >= base || digit * divisor0 > rest * base + next) {
            --digit;
            rest += divisor1;
            if (rest >= base)
                break;
        }
        return digit;
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 builtin_uint128;

// The compiler's own type, behind the same interface.
class native_uint128 {
  public:
    constexpr native_uint128() = default;
    constexpr native_uint128(std::uint64_t low) : value_(low) {} // NOLINT(google-explicit-constructor): an integer widens
    constexpr native_uint128(std::uint64_t high, std::uint64_t low) : value_((builtin_uint128{high} << 64) | low) {}

    constexpr std::uint64_t high() const { return static_cast<std::uint64_t>(value_ >> 64); }
    constexpr std::uint64_t low() const { return static_cast<std::uint64_t>(value_); }

    static constexpr native_uint128 product(std::uint64_t a, std::uint64_t b) { return from(builtin_uint128{a} * b); }

    friend constexpr native_uint128 operator+(native_uint128 a, native_uint128 b) { return from(a.value_ + b.value_); }
    friend constexpr native_uint128 operator-(native_uint128 a, native_uint128 b) { return from(a.value_ - b.value_); }
    friend constexpr native_uint128 operator*(native_uint128 a, native_uint128 b) { return from(a.value_ * b.value_); }
    friend constexpr native_uint128 operator<<(native_uint128 a, int shift) { return from(a.value_ << shift); }
    friend constexpr native_uint128 operator>>(native_uint128 a, int shift) { return from(a.value_ >> shift); }
    friend constexpr native_uint128 operator&(native_uint128 a, native_uint128 b) { return from(a.value_ & b.value_); }
    friend constexpr native_uint128 operator|(native_uint128 a, native_uint128 b) { return from(a.value_ | b.value_); }
    friend constexpr native_uint128 operator~(native_uint128 a) { return from(~a.value_); }
    friend constexpr bool operator==(native_uint128 a, native_uint128 b) = default;
    friend constexpr bool operator<(native_uint128 a, native_uint128 b) { return a.value_ < b.value_; }
    friend constexpr bool operator>(native_uint128 a, native_uint128 b) { return a.value_ > b.value_; }
    friend constexpr bool operator<=(native_uint128 a, native_uint128 b) { return a.value_ <= b.value_; }
    friend constexpr bool operator>=(native_uint128 a, native_uint128 b) { return a.value_ >= b.value_; }
    friend constexpr native_uint128 operator/(native_uint128 a, std::uint64_t divisor) { return from(a.value_ / divisor); }
    friend constexpr std::uint64_t operator%(native_uint128 a, std::uint64_t divisor)
    {
        return static_cast<std::uint64_t>(a.value_ % divisor);
    }

    constexpr int bit_length() const { return bit_length_of_halves(high(), low()); }

  private:
    static constexpr native_uint128 from(builtin_uint128 value)
    {
        native_uint128 result;
        result.value_ = value;
        return result;
    }

    builtin_uint128 value_ = 0;
};
#endif

#if defined(__SIZEOF_INT128__) && !defined(SCREENMEM_PORTABLE_UINT128)
using uint128 = native_uint128;
#else
using uint128 = portable_uint128;
#endif

struct quotient_and_remainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// The portable type's own division, in 64-bit halves.
constexpr quotient_and_remainder divide_128_by_64_in_halves(std::uint64_t high, std::uint64_t low, std::uint64_t divisor)
{
    std::uint64_t remainder = 0;
    std::uint64_t quotient = portable_uint128::divide_two_words(high, low, divisor, remainder);
    return {quotient, remainder};
}

// (high x 2^64 + low) / divisor for high < divisor, so that the quotient
// fits 64 bits: the 128-bit type's division.
constexpr quotient_and_remainder divide_128_by_64(std::uint64_t high, std::uint64_t low, std::uint64_t divisor)
{
#if defined(__SIZEOF_INT128__) && !defined(SCREENMEM_PORTABLE_UINT128)
    uint128 dividend{high, low};
    return {(dividend / divisor).low(), dividend % divisor};
#else
    return divide_128_by_64_in_halves(high, low, divisor);
#endif
}

} // namespace screenmem
