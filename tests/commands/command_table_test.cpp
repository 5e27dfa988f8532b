// The command table against what the README, the manual and the page tell a player: each
// names every command, in the legal list's order, and QU last, and the README and the manual
// give each command's time as its row does. A command added, dropped, moved or given another
// cost in the table and not in a document (or the reverse) fails here.
#include "commands/command_table.hpp"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// A range of seconds as a document writes it, with its dash.
std::string seconds(TimeCost cost, const std::string& dash) {
    return std::to_string(cost.least) + dash + std::to_string(cost.most) + " s";
}

// Each command's line as the README's table has it: code, mission time, refused.
std::vector<std::string> readme_rows() {
    std::vector<std::string> rows;
    for (const CommandRow& row : command_table) {
        rows.push_back(std::string(row.code) + " | " +
                       (row.cost ? seconds(*row.cost, "-") : "as given") + " | " +
                       (row.refusal ? seconds(*row.refusal, "-") : "—"));
    }
    rows.push_back("QU | — | " + seconds(legal_list_cost, "-"));  // declined: the legal list
    return rows;
}

// The same as the manual's time line under each command.
std::vector<std::string> manual_rows() {
    std::vector<std::string> rows;
    for (const CommandRow& row : command_table) {
        std::string times = row.cost ? seconds(*row.cost, "\\(en") : "as given";
        if (row.refusal) times += ", refused " + seconds(*row.refusal, "\\(en");
        rows.push_back(std::string(row.code) + " | " + times);
    }
    rows.push_back("QU | declined, " + seconds(legal_list_cost, "\\(en"));
    return rows;
}

// Every match of `pattern` inside the part of `text` that runs from `from` to `to`, in
// order, as its captures joined by " | ".
std::vector<std::string> rows_in(const std::string& text, const std::string& from,
                                 const std::string& to, const std::regex& pattern) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no " << from;
        return {};
    }
    const std::size_t end = text.find(to, start + from.size());
    const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
    std::vector<std::string> rows;
    for (std::sregex_iterator i(part.begin(), part.end(), pattern), last; i != last; ++i) {
        std::string row = (*i)[1];
        for (std::size_t c = 2; c < i->size(); ++c) row += " | " + (*i)[c].str();
        rows.push_back(row);
    }
    return rows;
}

// Every code finds its own row (so no two rows share a code); QU, a site's prefix and
// anything not upper case find none.
TEST(CommandTable, EachCodeFindsItsRow) {
    for (const CommandRow& row : command_table) EXPECT_EQ(find_command(row.code), &row) << row.code;
    for (const char* none : {"QU", "TH", "co", "C", ""}) EXPECT_EQ(find_command(none), nullptr);
}

// Each document names every command in the table's order, QU last; the README's table and
// the manual and the page's how-to also give each one's mission time and what a refusal
// takes, as the table does.
TEST(CommandTable, TheDocumentsListTheSameCommands) {
    const std::string source = X7_SOURCE_DIR;
    struct Document {
        const char* path;
        const char* from;  // the list runs from here to `to`
        const char* to;
        std::regex row;  // one command: its code, then what the document says of its time
        std::vector<std::string> expected;
    };
    const Document documents[] = {
        {"/README.md", "| Command | What it does |", "\n\n",
         std::regex("\\n\\| `([A-Z]{2})` \\| [^|\\n]* \\| ([^|\\n]*) \\| ([^|\\n]*) \\|"),
         readme_rows()},
        {"/doc/x7bomber.6.in", ".SH COMMANDS", "\n.SH ",
         std::regex(
             "\\.TP(?: 6)?\\n\\.B ([A-Z]{2})\\n(?:(?!\\.TP)[^\\n]*\\n)*?\\.br\\n([^\\n]*)\\n"),
         manual_rows()},
        {"/web/index.html", "<table class=\"commands\">", "</table>",
         std::regex(
             "<td><code>([A-Z]{2})</code></td>\\s*<td>[\\s\\S]*?</td>\\s*<td>([^<]*)</td>\\s*"
             "<td>([^<]*)</td>"),
         readme_rows()},
    };
    for (const Document& document : documents) {
        const std::string text = read_file(source + document.path);
        ASSERT_FALSE(text.empty()) << document.path;
        EXPECT_EQ(rows_in(text, document.from, document.to, document.row), document.expected)
            << document.path;
    }
    // The page's how-to is prose that names the commands and has given no times so far; a
    // time it gives after a command's code ("13-27 s", "13&ndash;27&nbsp;s") must be the
    // command's cost from its row.
    const std::string page = read_file(source + "/web/index.html");
    const std::regex timed(
        "<code>([A-Z]{2})</code>[^<]*?\\b(\\d+)\\s*(?:-|\xE2\x80\x93|&ndash;|&#8211;)\\s*(\\d+)"
        "(?:\\s|&nbsp;)*s\\b");
    for (std::sregex_iterator i(page.begin(), page.end(), timed), last; i != last; ++i) {
        const CommandRow* row = find_command((*i)[1].str());
        ASSERT_NE(row, nullptr) << (*i)[0];
        ASSERT_TRUE(row->cost) << (*i)[0];
        EXPECT_EQ((*i)[2].str() + "-" + (*i)[3].str(),
                  std::to_string(row->cost->least) + "-" + std::to_string(row->cost->most))
            << (*i)[0];
    }
}

}  // namespace
}  // namespace x7::test
