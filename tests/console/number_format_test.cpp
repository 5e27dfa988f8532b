/*
 * Checks format_number against fixed tables and then against a second computation. expected_item
 * takes a single apart into mantissa and exponent, lets printf propose seven digits, and has
 * compare_twice test them against the neighbouring halves in Exact integers before it lays out the
 * item. The last two tests run random singles, exact halves and tiny subnormals through both and
 * stop at the first difference.
 */
#include "console/number_format.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

// An item is a sign place, blank or minus, then the number, then one blank. A fraction has no zero
// before the point, and zero loses its sign.
TEST(NumberFormat, WorkedExamples) {
    const struct {
        float x;
        const char* item;
    } cases[] = {
        {4500.0f, " 4500 "},
        {25000.0f, " 25000 "},
        {18500.0f, " 18500 "},
        {6.0f, " 6 "},
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        {23.0f, " 23 "},
        {123.4f, " 123.4 "},
        {359.9f, " 359.9 "},
        {0.5f, " .5 "},
        {-0.25f, "-.25 "},
        {-12.25f, "-12.25 "},
        {1234.567f, " 1234.567 "},
        {12345.678f, " 12345.68 "},
        {17654.32f, " 17654.32 "},
        {23.45678f, " 23.45678 "},
        {1.0f / 3.0f, " .3333333 "},
        {2.0f / 3.0f, " .6666667 "},
        {0.3f, " .3 "},
        {9999999.0f, " 9999999 "},
        {10000000.0f, " 1E+07 "},
        {12345678.0f, " 1.234568E+07 "},
        {0.0000001f, " .0000001 "},
        {0.00000015f, " 1.5E-07 "},
        {0.00000001f, " 1E-08 "},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(c.x), c.item) << c.x;
}

// The digits come from the stored binary value, not the literal, and the notation is chosen after
// rounding: 0.00000099999997 carries up to 1E-06, which fits as .000001.
TEST(NumberFormat, RoundsTheExactValueHalvesAwayFromZero) {
    const struct {
        float x;
        const char* item;
    } cases[] = {
        {1.3f, " 1.3 "},            // 1.2999999523162842
        {0.7f, " .7 "},             // 0.699999988079071
        {1000000.1f, " 1000000 "},  // 1000000.125
        {99999999.0f, " 1E+08 "},   // 100000000
        {-0.5f, "-.5 "},
        {12345665.0f, " 1.234567E+07 "},  // an exact half: away from zero, not to even
        {1234.5625f, " 1234.563 "},
        {-1234.5625f, "-1234.563 "},
        {1234567.5f, " 1234568 "},
        {1234568.5f, " 1234569 "},
        {9999999.5f, " 1E+07 "},  // stored as 10000000
        {0.05f, " .05 "},
        {100.0f, " 100 "},
        {12345670.0f, " 1.234567E+07 "},
        {0.0000001234f, " 1.234E-07 "},
        {0.00000099999997f, " .000001 "},
        {15000000000.0f, " 1.5E+10 "},
        {-0.00000001f, "-1E-08 "},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(c.x), c.item) << c.x;
}

TEST(NumberFormat, ExtremesOfTheSingleRange) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(format_number(FLT_MAX), " 3.402823E+38 ");
    EXPECT_EQ(format_number(-FLT_MAX), "-3.402823E+38 ");
    EXPECT_EQ(format_number(FLT_MIN), " 1.175494E-38 ");
    EXPECT_EQ(format_number(std::numeric_limits<float>::denorm_min()), " 1.401298E-45 ");
    EXPECT_EQ(format_number(-std::numeric_limits<float>::denorm_min()), "-1.401298E-45 ");
    // no decimal value: printed as the largest single with the sign bit's sign
    EXPECT_EQ(format_number(inf), " 3.402823E+38 ");
    EXPECT_EQ(format_number(-inf), "-3.402823E+38 ");
    EXPECT_EQ(format_number(std::numeric_limits<float>::quiet_NaN()), " 3.402823E+38 ");
    EXPECT_EQ(format_number(-std::numeric_limits<float>::quiet_NaN()), "-3.402823E+38 ");
}

// An unsigned integer in base 2^32, least significant limb first: enough to compare a
// single with a decimal exactly.
class Exact {
public:
    explicit Exact(std::uint64_t value)
        : limbs_{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)} {}

    Exact& times(std::uint32_t factor, int count) {
        for (int i = 0; i < count; ++i) {
            std::uint64_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                // Cannot overflow: the largest case, (2^32 - 1) * (2^32 - 1) + (2^32 - 1), equals
                // (2^32 - 1) * 2^32, so the carry also fits one limb.
                const std::uint64_t product = std::uint64_t{limb} * factor + carry;
                limb = static_cast<std::uint32_t>(product);
                carry = product >> 32;
            }
            if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
        }
        return *this;
    }

    friend int compare(Exact a, Exact b) {
        const std::size_t size = std::max(a.limbs_.size(), b.limbs_.size());
        a.limbs_.resize(size);
        b.limbs_.resize(size);
        // The most significant difference decides. Testing i before the decrement lets the loop
        // reach limb 0 without wrapping the unsigned index.
        for (std::size_t i = size; i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    // Two limbs at least, and the upper ones may be zero, so sizes alone do not order two numbers;
    // compare pads its own copies first.
    std::vector<std::uint32_t> limbs_;
};

// The sign of 2 * mantissa * 2^binary - bound * 10^decimal.
int compare_twice(std::uint32_t mantissa, int binary, std::uint64_t bound, int decimal) {
    // A negative power moves to the other side as a positive one, so both stay whole. For 1 * 2^-1
    // against 10 * 10^-1, left becomes 2 * 10 and right 10 * 2, giving 0.
    Exact left(2 * std::uint64_t{mantissa});
    Exact right(bound);
    (binary >= 0 ? left : right).times(2, binary >= 0 ? binary : -binary);
    (decimal >= 0 ? right : left).times(10, decimal >= 0 ? decimal : -decimal);
    return compare(left, right);
}

// The item for a value, found without the formatter: printf proposes 7 digits, exact
// integer comparisons move an exact half away from zero and then prove the digits are
// the nearest.
std::string expected_item(float x) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    // A normal single has an implied leading bit, a subnormal has none and a fixed exponent. The
    // value is mantissa * 2^binary: 1.0 has biased 127, hence 0x800000 * 2^-23.
    const std::uint32_t mantissa = biased == 0 ? (bits & 0x7FFFFF) : ((bits & 0x7FFFFF) | 0x800000);
    const int binary = biased == 0 ? -149 : biased - 150;
    // Zero must leave here, for either sign: the loop that strips zeros below would empty its text
    // and then read past it.
    if (mantissa == 0) return " 0 ";

    char proposal[32];
    std::snprintf(proposal, sizeof proposal, "%.6e", std::fabs(static_cast<double>(x)));
    std::uint64_t digits = 0;
    for (const char* c = proposal; *c != 'e'; ++c) {
        if (*c != '.') digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    int exponent = std::atoi(std::strchr(proposal, 'e') + 1) - 6;
    // Equality means the value lies midway to the next digit up and printf went down. With
    // 12345665 proposed as 1234566 * 10^1, both sides are 24691330, so the digits become 1234567.
    if (compare_twice(mantissa, binary, 2 * digits + 1, exponent) == 0) ++digits;
    if (digits == 10000000) {
        digits = 1000000;
        ++exponent;
    }
    EXPECT_LT(compare_twice(mantissa, binary, 2 * digits + 1, exponent), 0) << proposal;
    // Just below a power of ten, seven-digit numbers lie ten times closer. The lower half is then
    // 9999999.5 at one exponent less, doubled 19999999, which is 20 * 1000000 - 1.
    if (digits == 1000000) {
        EXPECT_GE(compare_twice(mantissa, binary, 20 * digits - 1, exponent - 1), 0) << proposal;
    } else {
        EXPECT_GE(compare_twice(mantissa, binary, 2 * digits - 1, exponent), 0) << proposal;
    }

    std::string d = std::to_string(digits);
    // Each zero dropped raises the exponent, so the value stays: 4500000 * 10^-3 ends as 45 *
    // 10^2. The nonzero first digit stops the loop.
    while (d.back() == '0') {
        d.pop_back();
        ++exponent;
    }
    const int n = static_cast<int>(d.size());
    const int before_point = exponent + n;
    std::string body;
    // Plain notation needs at most 7 places on either side of the point. For 0.0000001 the
    // exponent is -7 and before_point -6, giving .0000001; 0.00000015 has exponent -8 and takes
    // the E form.
    if (before_point <= 7 && exponent >= -7) {
        // the digits in a run of zeros, the point cut in after before_point of them
        const std::string run = std::string(std::max(0, -before_point), '0') + d +
                                std::string(std::max(0, exponent), '0');
        const std::size_t point = static_cast<std::size_t>(std::max(0, before_point));
        body = run.substr(0, point);
        if (point < run.size()) body += "." + run.substr(point);
    } else {
        char power[16];
        std::snprintf(power, sizeof power, "E%+03d", before_point - 1);
        body = d.substr(0, 1) + (n > 1 ? "." + d.substr(1) : "") + power;
    }
    return (negative ? "-" : " ") + body + " ";
}

float from_bits(std::uint32_t bits) {
    float x = 0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

TEST(NumberFormat, MatchesAnExactComputationForRandomSingles) {
    std::mt19937 random(20240611);
    int checked = 0;
    while (checked < 250000) {
        const std::uint32_t bits = static_cast<std::uint32_t>(random());
        // Infinities and NaNs are skipped without being counted, since expected_item would decode
        // their bits as an ordinary number.
        if (((bits >> 23) & 0xFF) == 0xFF) continue;
        const float x = from_bits(bits);
        ASSERT_EQ(format_number(x), expected_item(x)) << bits;
        ++checked;
    }
}

TEST(NumberFormat, MatchesAnExactComputationAtHalves) {
    std::mt19937 random(77);
    for (int i = 0; i < 20000; ++i) {
        // 8-digit whole numbers ending in 5, and 7-digit ones plus a half: exact halves
        const float whole = static_cast<float>(10000005 + 10 * (random() % 677721));
        // At most 8388606.5, below 2^23, where singles can still hold a half.
        const float half = static_cast<float>(1000000 + random() % 7388607) + 0.5f;
        // a sixteenth or smaller below 10^4: 4 digits after the point and more
        const float fraction = static_cast<float>(random() % 16777216) /
                               static_cast<float>(1u << (11 + random() % 13));
        for (const float x : {whole, half, fraction, -whole, -fraction}) {
            ASSERT_EQ(format_number(x), expected_item(x)) << x;
        }
    }
    for (std::uint32_t bits = 0; bits < 4096; ++bits) {  // the smallest subnormals
        ASSERT_EQ(format_number(from_bits(bits)), expected_item(from_bits(bits))) << bits;
    }
}

}  // namespace
}  // namespace x7::test
