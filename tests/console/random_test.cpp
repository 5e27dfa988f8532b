/*
 * Pins the generator to exact states: each draw replaces the state by (state * 16598013 +
 * 12820163) mod 2^24 and returns it divided by 2^24. Seeding rewrites only the upper 16 of the 24
 * bits, so the result also depends on the state before it.
 */
#include "console/random.hpp"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

// Dividing a whole number below 2^24 by this is exact in a single, so the draws can be compared
// for equality.
constexpr float two_to_24 = 16777216.0f;

TEST(RandomGenerator, RunsTheCongruenceFromTheStartState) {
    RandomGenerator generator;
    EXPECT_EQ(generator.state(), 327680u);
    EXPECT_EQ(generator.random_unit(), 11837123 / two_to_24);
    EXPECT_EQ(generator.random_unit(), 8949370 / two_to_24);
    EXPECT_EQ(generator.random_unit(), 9722709 / two_to_24);
    EXPECT_EQ(generator.state(), 9722709u);
}

TEST(RandomGenerator, WrapsModuloTwoToTheTwentyFour) {
    RandomGenerator generator;
    generator.set_state(0);
    EXPECT_EQ(generator.random_unit(), 12820163 / two_to_24);
    generator.set_state(0xFFFFFF);
    // (16777215 * 16598013 + 12820163) mod 2^24
    EXPECT_EQ(generator.random_unit(), 12999366 / two_to_24);
    generator.set_state(0x1FFFFFF);
    EXPECT_EQ(generator.state(), 0xFFFFFFu);
}

TEST(RandomGenerator, SeedReplacesBitsEightToTwentyThree) {
    RandomGenerator generator;
    generator.set_state(0xABCDEF);
    generator.seed_random(0.0f);
    EXPECT_EQ(generator.state(), 0x0000EFu);

    // 45296.78 is stored as 45296.78125, the double 0x40E61E19_00000000: 0x40E6 ^ 0x1E19.
    generator.seed_random(45296.78f);
    EXPECT_EQ(generator.state(), 0x5EFFEFu);

    for (const float seed : {45296.78f, 1.0f, -3.75f, 86399.99f, 1e-40f}) {
        const double widened = seed;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &widened, sizeof bits);
        // For seed 1.0 the double starts 0x3FF00000, so the fold is 0x3FF0 and the state 0x3FF056.
        const std::uint32_t fold =
            static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
        // Reset for each seed, because the low byte survives seeding.
        generator.set_state(0x123456);
        generator.seed_random(seed);
        EXPECT_EQ(generator.state(), (fold << 8) | 0x56u) << seed;
    }
}

}  // namespace
}  // namespace x7::test
