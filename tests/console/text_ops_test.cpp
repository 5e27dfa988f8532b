#include "console/text_ops.hpp"

#include <string>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

using namespace std::string_literals;

TEST(TextOps, UpperCaseChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(to_upper("abcxyz"), "ABCXYZ");
    EXPECT_EQ(to_upper("Co 7"), "CO 7");
    // the neighbours of a-z and A-Z, and bytes above 127, stay as they are
    EXPECT_EQ(to_upper("`{@[\xe4\xff"s), "`{@[\xe4\xff"s);
    EXPECT_EQ(to_upper("a\0b"s), "A\0B"s);
    EXPECT_EQ(to_upper(""), "");
}

TEST(TextOps, FirstAndLastCharacters) {
    const struct {
        std::size_t n;
        const char* first;
        const char* last;
    } cases[] = {
        {0, "", ""},
        {1, "M", "A"},
        {3, "MOS", "KVA"},
        {5, "MOSKV", "OSKVA"},
        {6, "MOSKVA", "MOSKVA"},
        {7, "MOSKVA", "MOSKVA"},
        {1000, "MOSKVA", "MOSKVA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_chars("MOSKVA", c.n), c.first) << c.n;
        EXPECT_EQ(last_chars("MOSKVA", c.n), c.last) << c.n;
    }
    EXPECT_EQ(first_chars("", 2), "");
    EXPECT_EQ(last_chars("", 2), "");
    EXPECT_EQ(last_chars("a\0b"s, 2), "\0b"s);
}

}  // namespace
}  // namespace x7::test
