/*
 * Checks 128-bit unsigned arithmetic, built from two 64-bit halves or on the compiler's own type,
 * against hand-worked values and against GMP. The typed tests run once for each type in paths, and
 * halves turns a result of either into the same pair, high half first. For random operands, draw
 * picks the bit patterns and big carries them into GMP and brings the result back reduced to 128
 * bits. Divide128By64 does the same for two free division functions. Where the compiler has a
 * 128-bit type, a last test compares the two types directly, without GMP.
 */
#include "calculator/uint128.hpp"

#include <gmp.h>
#include <gtest/gtest.h>
#include <random>

using namespace screenmem;

namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// Both paths where the compiler has its own 128-bit type; the portable one
// everywhere.
#ifdef __SIZEOF_INT128__
using paths = testing::Types<portable_uint128, native_uint128>;
#else
using paths = testing::Types<portable_uint128>;
#endif

// Holds no state: it is there because TYPED_TEST needs a class template to instantiate for each
// type in the list.
template <typename T> struct Uint128 : testing::Test {
};
TYPED_TEST_SUITE(Uint128, paths);

template <typename T> std::pair<std::uint64_t, std::uint64_t> halves(T value)
{
    return {value.high(), value.low()};
}
using pair = std::pair<std::uint64_t, std::uint64_t>;

TYPED_TEST(Uint128, CarriesCrossTheHalves)
{
    using T = TypeParam;
    EXPECT_EQ(halves(T(all_ones) + T(1)), pair(1, 0));
    EXPECT_EQ(halves(T(1, 0) - T(1)), pair(0, all_ones));
    EXPECT_EQ(halves(T(0) - T(1)), pair(all_ones, all_ones));
    EXPECT_EQ(halves(T(all_ones, all_ones) + T(1)), pair(0, 0));
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1, so the high half is 2^64 - 2 and the low half 1.
    EXPECT_EQ(halves(T::product(all_ones, all_ones)), pair(all_ones - 1, 1));
    EXPECT_EQ(halves(T::product(top_bit, 2)), pair(1, 0));
    EXPECT_EQ(halves(T::product(0xffffffffu, 0xffffffffu)), pair(0, 0xfffffffe00000001u));
    // Truncated: the part above 2^128 goes.
    EXPECT_EQ(halves(T(1, 1) * T(top_bit, 3)), pair(top_bit + 3, 3));
    // 2^128 - 1 is -1 modulo 2^128, and its square is 1.
    EXPECT_EQ(halves(T(all_ones, all_ones) * T(all_ones, all_ones)), pair(0, 1));
}

TYPED_TEST(Uint128, DividesWithQuotientsAboveTwoToThe64)
{
    using T = TypeParam;
    EXPECT_EQ(halves(T(7, 5) / 7), pair(1, 0));
    EXPECT_EQ(T(7, 5) % 7, 5u);
    EXPECT_EQ(halves(T(all_ones, all_ones) / 1), pair(all_ones, all_ones));
    // 2^128 - 1 = (2^64 - 1)(2^64 + 1), so the quotient is 2^64 + 1 and nothing remains.
    EXPECT_EQ(halves(T(all_ones, all_ones) / all_ones), pair(1, 1));
    EXPECT_EQ(T(all_ones, all_ones) % all_ones, 0u);
    // floor((2^128 - 1) / (2^63 + 1)), a quotient above 2^64.
    EXPECT_EQ(halves(T(all_ones, all_ones) / (top_bit + 1)), pair(1, all_ones - 3));
    // The quotient above is 2^65 - 4; times 2^63 + 1 it gives 2^128 - 4, which leaves 3.
    EXPECT_EQ(T(all_ones, all_ones) % (top_bit + 1), 3u);
    // A divisor below 2^32 and one whose top digit makes the estimate
    // overshoot.
    EXPECT_EQ(halves(T(1, 0) / 3), pair(0, 0x5555555555555555u));
    // The exact quotient lies just above 2^64 - 4, since 2^65 / (2^63 + 1) is just below 4.
    EXPECT_EQ(halves(T(0x7fffffffffffffffu, 0) / 0x8000000000000001u), pair(0, 0xfffffffffffffffcu));
}

TYPED_TEST(Uint128, ShiftsAndCompares)
{
    using T = TypeParam;
    const T value{0x0123456789abcdefu, 0xfedcba9876543210u};
    // Shifts by 0 and by 64 are the edges for a type made of halves: moving bits across by 64 - n
    // would shift a 64-bit word by its full width at n = 0, which is undefined in C++.
    EXPECT_EQ(halves(value << 0), halves(value));
    EXPECT_EQ(halves(value >> 0), halves(value));
    // The lowest bit of the high half lands on top, and the low half moved down by one fills the
    // rest: 0x7f6e... becomes 0xff6e...
    EXPECT_EQ(halves(value << 63), pair(0xff6e5d4c3b2a1908u, 0));
    EXPECT_EQ(halves(value >> 63), pair(0, 0x02468acf13579bdfu));
    EXPECT_EQ(halves(value << 64), pair(0xfedcba9876543210u, 0));
    EXPECT_EQ(halves(value >> 64), pair(0, 0x0123456789abcdefu));
    EXPECT_EQ(halves(T(1) << 127), pair(top_bit, 0));
    EXPECT_EQ(halves(T(top_bit, 0) >> 127), pair(0, 1));
    EXPECT_EQ(halves(value & T(all_ones)), pair(0, 0xfedcba9876543210u));
    EXPECT_EQ(halves(value | T(1, 0)), pair(0x0123456789abcdefu, 0xfedcba9876543210u));
    EXPECT_EQ(halves(~value), pair(~0x0123456789abcdefu, ~0xfedcba9876543210u));
    // The low halves alone would order these two the wrong way round: 0 against all ones.
    EXPECT_TRUE(T(1, 0) > T(all_ones));
    EXPECT_TRUE(T(1, 0) >= T(1, 0) && T(1, 0) <= T(1, 0) && T(1, 0) == T(1, 0));
    EXPECT_TRUE(T(0, 5) < T(0, 6) && T(0, 6) != T(0, 5));
    EXPECT_EQ(T(0).bit_length(), 0);
    EXPECT_EQ(T(1).bit_length(), 1);
    EXPECT_EQ(T(all_ones).bit_length(), 64);
    EXPECT_EQ(T(1, 0).bit_length(), 65);
    EXPECT_EQ(T(all_ones, 0).bit_length(), 128);
}

TYPED_TEST(Uint128, WorksInConstantExpressions)
{
    using T = TypeParam;
    // Undefined behaviour is not allowed in a constant expression, so a bad shift or overflow on
    // these paths stops the build.
    constexpr T quotient = T(all_ones, all_ones) / (top_bit + 1);
    static_assert(quotient.high() == 1 && quotient.low() == all_ones - 3);
    constexpr T product = T::product(all_ones, all_ones) + (T(1) << 64);
    static_assert(product.high() == all_ones && product.low() == 1);
    static_assert((T(3, 0) >> 65).low() == 1 && T(3, 0).bit_length() == 66);
    static_assert(T(1, 0) - T(1) == T(all_ones));
}

// GMP as the reference for random operands of every size.
struct big {
    mpz_t x;
    big() { mpz_init(x); }
    explicit big(pair value) : big() { set(value); }
    ~big() { mpz_clear(x); }
    // A member-wise copy would share the limbs, and both destructors would free them.
    big(const big&) = delete;
    void set(pair value)
    {
        mpz_set_ui(x, 0);
        // Imported as one native-endian 8-byte word, because mpz_set_ui takes an unsigned long,
        // which has 32 bits on some platforms.
        mpz_import(x, 1, 1, sizeof value.first, 0, 0, &value.first);
        mpz_mul_2exp(x, x, 64);
        big low;
        mpz_import(low.x, 1, 1, sizeof value.second, 0, 0, &value.second);
        mpz_add(x, x, low.x);
    }
    // The low 128 bits.
    pair get() const
    {
        big low, high;
        // The fdiv functions round toward minus infinity, so a negative difference comes out in
        // two's complement. For -1 the low part is 2^64 - 1 and the quotient -1, which the next
        // reduction also turns into 2^64 - 1, just as T(0) - T(1) wraps.
        mpz_fdiv_r_2exp(low.x, x, 64);
        mpz_fdiv_q_2exp(high.x, x, 64);
        mpz_fdiv_r_2exp(high.x, high.x, 64);
        // mpz_export writes no word for a zero value, so the zeros set here are then the result.
        std::uint64_t parts[2] = {0, 0};
        mpz_export(&parts[0], nullptr, 1, 8, 0, 0, high.x);
        mpz_export(&parts[1], nullptr, 1, 8, 0, 0, low.x);
        return {parts[0], parts[1]};
    }
};

// Operands with short and long runs of ones and zeros, so that carries,
// borrows and corrections of the quotient's digits all happen.
std::uint64_t draw(std::mt19937_64& random)
{
    // The shift counts stay within 0 to 63, as a 64-bit shift by 64 would be undefined.
    switch (random() % 4) {
    case 0:
        return random();
    case 1:
        return random() >> (random() % 64);
    case 2:
        return all_ones << (random() % 64);
    default:
        return random() | (all_ones << (random() % 64));
    }
}

TYPED_TEST(Uint128, MatchesGmpOnRandomOperands)
{
    using T = TypeParam;
    std::mt19937_64 random(128);
    big a, b, c, result;
    for (int n = 0; n < 200000; ++n) {
        T x{draw(random), draw(random)}, y{draw(random), draw(random)};
        // Setting the lowest bit keeps the divisor from being 0.
        std::uint64_t d = draw(random) | 1;
        int shift = static_cast<int>(random() % 128);
        a.set(halves(x));
        b.set(halves(y));
        mpz_add(result.x, a.x, b.x);
        ASSERT_EQ(halves(x + y), result.get());
        mpz_sub(result.x, a.x, b.x);
        ASSERT_EQ(halves(x - y), result.get());
        mpz_mul(result.x, a.x, b.x);
        ASSERT_EQ(halves(x * y), result.get());
        // Only the low halves are multiplied, so the full product fits and get() cuts nothing off.
        mpz_mul(result.x, big(pair(0, x.low())).x, big(pair(0, y.low())).x);
        ASSERT_EQ(halves(T::product(x.low(), y.low())), result.get());
        mpz_mul_2exp(result.x, a.x, static_cast<mp_bitcnt_t>(shift));
        ASSERT_EQ(halves(x << shift), result.get());
        mpz_fdiv_q_2exp(result.x, a.x, static_cast<mp_bitcnt_t>(shift));
        ASSERT_EQ(halves(x >> shift), result.get());
        c.set({0, d});
        mpz_fdiv_q(result.x, a.x, c.x);
        ASSERT_EQ(halves(x / d), result.get()) << n;
        mpz_fdiv_r(result.x, a.x, c.x);
        ASSERT_EQ(x % d, result.get().second) << n;
        ASSERT_EQ(x < y, mpz_cmp(a.x, b.x) < 0);
        // mpz_sizeinbase returns 1 for zero, where bit_length returns 0, hence the separate case.
        ASSERT_EQ(x.bit_length(), mpz_sgn(a.x) == 0 ? 0 : static_cast<int>(mpz_sizeinbase(a.x, 2)));
    }
}

// The 128-by-64 division whose quotient fits 64 bits, as the extended
// type's divide uses it: the 128-bit type's and the one in 64-bit halves,
// against GMP; edge cases first, then random operands with
// the high half just below the divisor, small divisors and large ones.
TEST(Divide128By64, MatchesGmpOnBothWays)
{
    std::mt19937_64 random(128);
    big dividend, divisor, quotient, remainder;
    // Needs high < d, or the quotient would not fit 64 bits. A failed ASSERT leaves only this
    // lambda, so later calls still run.
    auto check = [&](std::uint64_t high, std::uint64_t low, std::uint64_t d) {
        dividend.set({high, low});
        divisor.set({0, d});
        mpz_fdiv_qr(quotient.x, remainder.x, dividend.x, divisor.x);
        for (quotient_and_remainder q : {divide_128_by_64(high, low, d), divide_128_by_64_in_halves(high, low, d)}) {
            ASSERT_EQ(q.quotient, quotient.get().second) << high << " " << low << " " << d;
            ASSERT_EQ(q.remainder, remainder.get().second) << high << " " << low << " " << d;
        }
    };
    constexpr std::uint64_t top = std::uint64_t{1} << 63, all = ~std::uint64_t{0};
    check(0, 0, 1);
    check(0, all, 1);
    // With high = d - 1 and low all ones the dividend is d x 2^64 - 1: the largest quotient, 2^64
    // - 1, together with the largest remainder, d - 1.
    check(all - 1, all, all);
    check(top - 1, all, top);
    check(top, 0, top + 1);
    check(1, 0, 3);
    check(0xffffffffu, 0, std::uint64_t{1} << 32 | 1);
    // The first digit's estimate is two too large: two corrections.
    check(0x7fffffff80000000u, 0, 0x80000000ffffffffu);
    check(0x7fffffff80000000u, all, 0x80000000ffffffffu);
    for (int n = 0; n < 1000000; ++n) {
        std::uint64_t d = random() >> (random() % 64) | 1;
        // Even rounds put high at most 4 below d. Taking % d before % 4 keeps the subtraction from
        // wrapping for small divisors: with d = 1 the drawn part is 0 and high is 0, while a plain
        // % 4 could give 3.
        std::uint64_t high = n % 2 == 0 ? d - 1 - random() % d % 4 : random() % d;
        check(high, random(), d);
    }
}

#ifdef __SIZEOF_INT128__
// Where both exist, the two paths agree bit for bit; random operands here
// are cheap, so many more of them than against GMP.
TEST(Uint128Paths, AgreeOnRandomOperands)
{
    std::mt19937_64 random(64);
    for (int n = 0; n < 2000000; ++n) {
        std::uint64_t h1 = draw(random), l1 = draw(random), h2 = draw(random), l2 = draw(random), d = draw(random) | 1;
        portable_uint128 px{h1, l1}, py{h2, l2};
        native_uint128 nx{h1, l1}, ny{h2, l2};
        ASSERT_EQ(halves(px * py), halves(nx * ny));
        ASSERT_EQ(halves(px / d), halves(nx / d)) << n;
        ASSERT_EQ(px % d, nx % d) << n;
        ASSERT_EQ(halves(portable_uint128::product(l1, l2)), halves(native_uint128::product(l1, l2)));
    }
}
#endif

} // namespace
