#include "console/number_parse.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

using namespace std::string_literals;

constexpr float refused = std::numeric_limits<float>::quiet_NaN();

// Same single, bit for bit: 0 and -0 differ, NaN stands for a refusal.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const std::string half_least_single =  // 2^-150, exactly
    "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
    "094181060791015625E-46";

TEST(ParseNumber, ReadsTheNumberAtTheStart) {
    const struct {
        std::string text;
        float value;
    } cases[] = {
        {"12,30", 12.0f},
        {"ABC", 0.0f},
        {" 1,30", 1.0f},
        {"-4.5e2X", -450.0f},
        {"", 0.0f},
        {"12.5", 12.5f},
        {".5", 0.5f},
        {"12.", 12.0f},
        {"+3", 3.0f},
        {"1.2.3", 1.2f},
        {"\t\n 7", 7.0f},
        {"--5", 0.0f},
        // blanks inside the number are ignored, from the sign on
        {"1 2", 12.0f},
        {"- 1 . 5 E - 1", -0.15f},
        {"1\r2\t3\n4", 1234.0f},
        // exponents: E or D in either case; a mark without digits is exponent 0
        {"1D3", 1000.0f},
        {"1d-3", 0.001f},
        {"2.5E3", 2500.0f},
        {"1E", 1.0f},
        {"7e+", 7.0f},
        {"1E38", 1e38f},
        {"1e+38", 1e38f},
        {"1D38", 1e38f},
        {"100000000000000000000000000000000000000", 1e38f},
        {"1E40", FLT_MAX},
        {"-1E40", -FLT_MAX},
        {"3.5E38", FLT_MAX},
        {"1E999999999999", FLT_MAX},
        {"3.4028235E38", FLT_MAX},
        {"-0", 0.0f},
        {"0E99999", 0.0f},
        // an empty mantissa may carry an exponent
        {"E5", 0.0f},
        {".", 0.0f},
        {"-", 0.0f},
        {"-.E", 0.0f},
        // type marks end the number and leave the value alone
        {"12!", 12.0f},
        {"12 %", 12.0f},
        {"1.5#", 1.5f},
        {"3@4", 3.0f},
        {"12&7", 12.0f},
        // hex and octal: no blanks inside, no sign before, no 16-bit wrap
        {"&H1F", 31.0f},
        {"&h1f", 31.0f},
        {"&17", 15.0f},
        {"&O17", 15.0f},
        {"&o17", 15.0f},
        {"&H10%", 16.0f},
        {"&HFFFF", 65535.0f},
        {"&777777", 262143.0f},
        {"&H 1F", 0.0f},
        {"&18", 1.0f},
        {"-&H10", 0.0f},
        {"&H", 0.0f},
        {"&O", 0.0f},
        {"&", 0.0f},
        {"&H1000001", 16777216.0f},
        {"&H1000003", 16777220.0f},
        {"&O100000001", 16777216.0f},
        {"&H" + std::string(32, 'F'), FLT_MAX},
        {"&HFFFFFF" + std::string(26, '0'), FLT_MAX},
        {"&" + std::string(43, '7'), FLT_MAX},
        {"&H000000000000000000000000000000000042", 66.0f},
    };
    for (const auto& c : cases)
        EXPECT_PRED2(same, parse_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseNumber, ReadsTheSingleNearestTheExactDecimal) {
    const struct {
        std::string text;
        float value;
    } cases[] = {
        // just above the half between 1 and the next single: a double on the way would
        // land on the half and then go to even
        {"1.00000005960464477539062500000001", std::nextafter(1.0f, 2.0f)},
        {"1.000000059604644775390625", 1.0f},
        {"16777217", 16777216.0f},
        {"16777219", 16777220.0f},
        // underflow goes to the nearest single, zero or subnormal
        {"1E-46", 0.0f},
        {"7E-46", 0.0f},
        {"7.1E-46", std::numeric_limits<float>::denorm_min()},
        {"-1E-45", -std::numeric_limits<float>::denorm_min()},
        {"1.17549435E-38", FLT_MIN},
        {"-1E-999999", 0.0f},
        {"." + std::string(100, '0') + "1E101", 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_PRED2(same, parse_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseNumber, WorksOnAWindowOf128Characters) {
    // more than 128 characters: the leading blanks go first, then the window is taken
    std::string text = std::string(130, ' ') + "12345";
    text += std::string(200 - text.size(), ' ');
    EXPECT_EQ(parse_number(text), 12345.0f);
    // the window cuts the number
    EXPECT_EQ(parse_number("1" + std::string(126, ' ') + "23"), 12.0f);
    EXPECT_EQ(parse_number("1" + std::string(126, ' ') + "2"), 12.0f);
    EXPECT_EQ(parse_number(std::string(140, ' ') + "1" + std::string(126, ' ') + "23"), 12.0f);
    // the number field rule reads the whole entry
    EXPECT_EQ(number_field("1" + std::string(126, ' ') + "23"), 123.0f);
}

TEST(NumberField, AcceptsOnlyANumberAndBlanks) {
    const struct {
        std::string entry;
        float value;
    } cases[] = {
        {"3000", 3000.0f},  {" -45.5 ", -45.5f}, {"1 2", 12.0f},   {"2.5E3", 2500.0f},
        {"", 0.0f},         {"12,30", refused},  {"ABC", refused}, {"12ABC", refused},
        {"   ", 0.0f},      {"-", 0.0f},         {"+", 0.0f},      {" - ", 0.0f},
        {"12 \t\n", 12.0f}, {"12 x", refused},   {"1,", refused},  {".5.", refused},
        {"E5", 0.0f},       {".", 0.0f},         {"-.E", 0.0f},    {"1E40", FLT_MAX},
        {"-&H10", refused}, {"&H", 0.0f},        {"&O", 0.0f},     {"&", 0.0f},
        {"&%", 0.0f},       {"&H1F", 31.0f},     {"&17", 15.0f},   {"&O17", 15.0f},
        {"&H1G", refused},  {"&8", refused},     {"&H10%", 16.0f}, {"&H10% ", 16.0f},
        {"12!", 12.0f},     {"12 %", 12.0f},     {"1.5#", 1.5f},   {"12!!", refused},
        {"1D3", 1000.0f},   {"E", 0.0f},         {"!", refused},   {"1 2 3 E 1 #  ", 1230.0f},
        {"1\0"s, refused},  {"12&", 12.0f},      {"12@", 12.0f},   {"&H9A", 154.0f},
        {"&Ha0", 160.0f},   {"&H9f", 159.0f},
    };
    for (const auto& c : cases) {
        const std::optional<float> value = number_field(c.entry);
        if (std::isnan(c.value)) {
            EXPECT_FALSE(value.has_value()) << '"' << c.entry << '"';
        } else {
            ASSERT_TRUE(value.has_value()) << '"' << c.entry << '"';
            EXPECT_PRED2(same, *value, c.value) << '"' << c.entry << '"';
        }
    }
}

TEST(NumberField, ReadsLongEntriesExactly) {
    const std::string zeros(250, '0');
    const struct {
        std::string entry;
        float value;
    } cases[] = {
        // a digit far beyond the first ones still decides a half
        {"16777217." + zeros + "1", 16777218.0f},
        {"16777217." + zeros, 16777216.0f},
        {"16777217" + zeros + "E-250", 16777216.0f},
        {"16777217" + zeros + "1E-251", 16777218.0f},
        {half_least_single, 0.0f},
        {half_least_single.substr(0, half_least_single.find('E')) + "1E-46",
         std::numeric_limits<float>::denorm_min()},
        {"-" + std::string(5000, '9'), -FLT_MAX},
        {"." + std::string(5000, '0') + "25E5000", 0.25f},
        {"&H" + std::string(5000, '0') + "1", 1.0f},
        {"&" + std::string(5000, '7'), FLT_MAX},
        {"&H" + std::string(5000, 'F'), FLT_MAX},
    };
    for (const auto& c : cases) {
        const std::optional<float> value = number_field(c.entry);
        ASSERT_TRUE(value.has_value()) << c.entry.substr(0, 40);
        EXPECT_PRED2(same, *value, c.value) << c.entry.substr(0, 40);
    }
}

TEST(TextField, TakesOneFieldQuotedOrNot) {
    const std::optional<std::string> no;
    const struct {
        std::string entry;
        std::optional<std::string> field;
    } cases[] = {
        {"AB", "AB"},
        {"  MOSKVA  ", "MOSKVA"},
        {"MOS KVA", "MOS KVA"},
        {"A,B", no},
        {"A,", no},
        {",", no},
        {"\"A, B\" ", "A, B"},
        {"", ""},
        {"   ", ""},
        {" N ", "N"},
        {"Y,N", no},
        {"ab", "ab"},
        // only spaces are trimmed from the end of an unquoted field
        {"AB\t", "AB\t"},
        {"AB \n", "AB \n"},
        {"\t\nAB", "AB"},
        {"\"\"", ""},
        {" \" A \" \t", " A "},
        {"\"open, to the end ", "open, to the end "},
        {"\"A\"B", no},
        {"\"A\",", no},
        {"A\"B\"", "A\"B\""},
    };
    for (const auto& c : cases) EXPECT_EQ(text_field(c.entry), c.field) << '"' << c.entry << '"';
}

}  // namespace
}  // namespace x7::test
