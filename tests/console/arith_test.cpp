/*
 * Checks that round_int takes an Ext to the nearest int, sends exact ties to the even neighbour
 * and keeps the result within -32768 to 32767. Both tests walk a table and name the failing input.
 */
#include "console/arith.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

TEST(RoundInt, HalvesGoToTheEvenNeighbour) {
    const struct {
        Ext x;
        int expected;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {-3.5L, -4},
        {2.4999L, 2},
        {2.5001L, 3},
        {-2.7L, -3},
        {-2.3L, -2},
        {7.0L, 7},
        {0.0L, 0},
        {-0.0L, 0},
        // just below one half: adding 0.5 and flooring would give 1
        {std::nextafter(0.5L, 0.0L), 0},
        {std::nextafter(-0.5L, 0.0L), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(round_int(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(RoundInt, ClampsIntoSixteenBits) {
    const Ext inf = std::numeric_limits<Ext>::infinity();
    const struct {
        Ext x;
        int expected;
    } cases[] = {
        {32767.4L, 32767},
        {32767.5L, 32767},
        {40000.0L, 32767},
        {1e30L, 32767},
        {inf, 32767},
        {-32767.5L, -32768},
        {-32768.5L, -32768},
        {-32769.0L, -32768},
        {-1e30L, -32768},
        {-inf, -32768},
        {std::numeric_limits<Ext>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(round_int(c.x), c.expected) << static_cast<double>(c.x);
}

}  // namespace
}  // namespace x7::test
