// The command table against what the README, the manual and the page tell a player: each
// names every command, in the legal list's order, and QU last. A command added, dropped or
// moved in the table and not in a document (or the reverse) fails here.
#include "commands/command_table.hpp"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace x7::test {
namespace {

std::vector<std::string> table_codes() {
    std::vector<std::string> codes;
    for (const CommandRow& row : command_table) codes.emplace_back(row.code);
    codes.push_back("QU");
    return codes;
}

// The first capture of every match of `pattern` inside the part of `text` that runs from
// `from` to `to`, in order.
std::vector<std::string> codes_in(const std::string& text, const std::string& from,
                                  const std::string& to, const std::regex& pattern) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no " << from;
        return {};
    }
    const std::size_t end = text.find(to, start + from.size());
    const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
    std::vector<std::string> codes;
    for (std::sregex_iterator i(part.begin(), part.end(), pattern), last; i != last; ++i) {
        codes.push_back((*i)[1]);
    }
    return codes;
}

// Every code finds its own row (so no two rows share a code); QU, a site's prefix and
// anything not upper case find none.
TEST(CommandTable, EachCodeFindsItsRow) {
    for (const CommandRow& row : command_table) EXPECT_EQ(find_command(row.code), &row) << row.code;
    for (const char* none : {"QU", "TH", "co", "C", ""}) EXPECT_EQ(find_command(none), nullptr);
}

TEST(CommandTable, TheDocumentsListTheSameCommands) {
    const std::string source = X7_SOURCE_DIR;
    struct Document {
        const char* path;
        const char* from;  // the list runs from here to `to`
        const char* to;
        std::regex code;  // one command code
    };
    const Document documents[] = {
        {"/README.md", "| Command | What it does |", "\n\n", std::regex("\\n\\| `([A-Z]{2})` \\|")},
        {"/doc/x7bomber.6", ".SH COMMANDS", "\n.SH ",
         std::regex("\\.TP(?: 6)?\\n\\.B ([A-Z]{2})\\n")},
        {"/web/index.html", "<table class=\"commands\">", "</table>",
         std::regex("<td><code>([A-Z]{2})</code></td>")},
    };
    for (const Document& document : documents) {
        const std::string text = read_file(source + document.path);
        ASSERT_FALSE(text.empty()) << document.path;
        EXPECT_EQ(codes_in(text, document.from, document.to, document.code), table_codes())
            << document.path;
    }
}

}  // namespace
}  // namespace x7::test
