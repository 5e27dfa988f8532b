// The text of a cast: the screen's bytes as JSON strings, which asciinema's player reads.
#include "recordings/cast_writer.hpp"

#include <string>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

TEST(CastWriter, BytesAsJsonStrings) {
    struct Case {
        std::string bytes, json;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"COMMAND? ", R"("COMMAND? ")"},
        {"\r\n\t\b", R"("\r\n\t\b")"},
        {"\x1b[H\x1b[2J\a", R"("\u001b[H\u001b[2J\u0007")"},
        {std::string("\0\x1f\x7f", 3), R"("\u0000\u001f\u007f")"},
        {"\"\\", R"("\"\\")"},
        {"\xe2\x86\x90)", "\"\xe2\x86\x90)\""},  // the escape line's glyph, as UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(json_string(c.bytes), c.json);
}

}  // namespace
}  // namespace x7::test
