/*
 * Checks upper-casing and prefix-taking on plain bytes: only a to z change, a count past the end
 * yields the whole text, and an embedded zero byte does not end it.
 */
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
    // The s suffix keeps the bytes after the zero, which a plain literal would lose.
    EXPECT_EQ(to_upper("a\0b"s), "A\0B"s);
    EXPECT_EQ(to_upper(""), "");
}

TEST(TextOps, FirstCharacters) {
    const struct {
        std::size_t n;
        const char* first;
    } cases[] = {
        {0, ""}, {1, "M"}, {3, "MOS"}, {5, "MOSKV"}, {6, "MOSKVA"}, {7, "MOSKVA"}, {1000, "MOSKVA"},
    };
    for (const auto& c : cases) EXPECT_EQ(first_chars("MOSKVA", c.n), c.first) << c.n;
    EXPECT_EQ(first_chars("", 2), "");
    EXPECT_EQ(first_chars("a\0b"s, 2), "a\0"s);
}

}  // namespace
}  // namespace x7::test
