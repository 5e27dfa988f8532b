// The game in a real terminal emulator (tmux) of other sizes than 80 by 25: the live echo of
// a long entry drawn once at the terminal's width, drawn again after a resize, and the
// entry back after a stop and `fg` from a shell with job control.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/files.hpp"
#include "tests/support/tmux_session.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;
const std::string prompt = "COMMAND? ";

// Typed text in which every stretch is told apart from every other: a letter and two digits.
std::string entry_of(int length) {
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
        text += static_cast<char>('a' + i % 26);
        text += std::to_string(10 + i % 90);
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The rows a prompt and its entry take on a terminal `columns` wide, without their trailing
// blanks: the console's line in rows of 80, each wrapped by the terminal at its width.
std::vector<std::string> rows_of(const std::string& line, int columns) {
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < line.size(); start += 80) {
        const std::string part = line.substr(start, 80);
        for (std::size_t at = 0; at < part.size(); at += static_cast<std::size_t>(columns)) {
            std::string row = part.substr(at, static_cast<std::size_t>(columns));
            while (!row.empty() && row.back() == ' ') row.pop_back();  // as the screen shows it
            rows.push_back(row);
        }
    }
    return rows;
}

// The game started in the terminal, at its first COMMAND prompt.
void start_game(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.started()) << "tmux " << tmux_program();
    ASSERT_TRUE(tmux.wait_for("X-7 BOMBER GAME"));
    tmux.press("Enter");
    ASSERT_TRUE(tmux.wait_for_row_end(prompt));
}

// What the screen shows from its only prompt down, the row above that prompt, and the
// cursor, relative to the prompt's row.
struct Shown {
    std::vector<std::string> rows;  // from the prompt's row to the last row that is not blank
    std::string above;              // the row above the prompt
    int prompts = 0;                // rows that begin with the prompt
    int cursor_row = -1;
    int cursor_column = -1;
    std::string screen;  // the whole screen, for the failure message

    bool operator==(const Shown&) const = default;
};

Shown shown_by(const TmuxSession& tmux) {
    Shown shown;
    const std::vector<std::string> screen = tmux.rows();
    const int cursor_row = tmux.cursor_y();
    std::size_t at = screen.size();
    for (std::size_t r = 0; r < screen.size(); ++r) {
        shown.screen += screen[r] + "\n";
        if (!screen[r].starts_with(prompt)) continue;
        ++shown.prompts;
        at = r;
    }
    if (at == screen.size()) return shown;
    if (at > 0) shown.above = screen[at - 1];
    shown.rows.assign(screen.begin() + static_cast<long>(at), screen.end());
    while (!shown.rows.empty() && shown.rows.back().empty()) shown.rows.pop_back();
    shown.cursor_row = cursor_row - static_cast<int>(at);
    shown.cursor_column = tmux.cursor_x();
    return shown;
}

// The screen shows the prompt and `entry` once, as the last text, in the rows the width
// gives, with the cursor after the entry; the row above is the turn's opening line. The
// screen changes as the keys or the resize reach the game, so it is read until it shows
// that or the limit has passed.
void expect_one_copy(const TmuxSession& tmux, const std::string& entry, int columns) {
    Shown expected;
    expected.rows = rows_of(prompt + entry, columns);
    expected.above = "\u2190)";
    expected.prompts = 1;
    const int end = static_cast<int>((prompt + entry).size());
    expected.cursor_row = end / 80 * ((80 + columns - 1) / columns) + end % 80 / columns;
    expected.cursor_column = end % 80 % columns;
    Shown shown;
    poll_until([&] {
        shown = shown_by(tmux);
        expected.screen = shown.screen;
        return shown == expected;
    });
    SCOPED_TRACE("the screen:\n" + shown.screen);
    EXPECT_EQ(shown.prompts, 1);
    EXPECT_EQ(shown.above, expected.above);
    EXPECT_EQ(shown.rows, expected.rows);
    EXPECT_EQ(shown.cursor_row, expected.cursor_row);
    EXPECT_EQ(shown.cursor_column, expected.cursor_column);
}

struct Size {
    int columns;
    int rows;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.columns << "x" << size.rows; }

class LongEntry : public ::testing::TestWithParam<Size> {};

// Each size a test of its own, so that the three-second briefings pass side by side.
TEST_P(LongEntry, ShowsOnceAtTheTerminalsWidth) {
    const Size size = GetParam();
    TmuxSession tmux(size.columns, size.rows, {binary, "--seed", "45296.78"});
    start_game(tmux);
    const std::string entry = entry_of(100);
    tmux.type(entry);
    expect_one_copy(tmux, entry, size.columns);
}

INSTANTIATE_TEST_SUITE_P(TerminalSize, LongEntry,
                         ::testing::Values(Size{60, 20}, Size{40, 12}, Size{20, 20}, Size{80, 25}));

TEST(TerminalSize, AResizeDuringAnEntryDrawsItAgain) {
    TmuxSession tmux(80, 25, {binary, "--seed", "45296.78"});
    start_game(tmux);
    const std::string entry = entry_of(190);
    tmux.type(entry.substr(0, 150));
    expect_one_copy(tmux, entry.substr(0, 150), 80);
    tmux.resize(60, 25);
    expect_one_copy(tmux, entry.substr(0, 150), 60);
    tmux.type(entry.substr(150, 20));
    expect_one_copy(tmux, entry.substr(0, 170), 60);
    tmux.resize(100, 25);
    expect_one_copy(tmux, entry.substr(0, 170), 100);
    tmux.type(entry.substr(170));
    expect_one_copy(tmux, entry, 100);
    // Where the entry ends at the right edge, the cursor still stands on the next row.
    tmux.resize(49, 25);
    tmux.press("BSpace");
    expect_one_copy(tmux, entry.substr(0, 189), 49);
}

// Ctrl-Z at an entry gives the shell its terminal back with the settings it had; after the
// screen is cleared, `fg` shows the prompt and the entry again, and the typing goes on.
TEST(TerminalSize, CtrlZStopsAndFgBringsTheEntryBack) {
    char dir_template[] = "/tmp/x7-stop-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string before = dir + "/before", after = dir + "/after", end = dir + "/end";
    TmuxSession tmux(80, 25,
                     {"/usr/bin/env", "PS1=$ ", "/bin/bash", "--norc", "--noprofile", "-i"});
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_row_end("$"));
    tmux.type("stty -g > " + before + "; " + binary + " --seed 45296.78\n");
    start_game(tmux);
    tmux.type("sta");
    ASSERT_TRUE(tmux.wait_for_row_end(prompt + "sta"));
    tmux.press("C-z");
    ASSERT_TRUE(tmux.wait_for("Stopped"));
    tmux.type("stty -g > " + after + "; clear\n");
    // The prompt after "Stopped" ends the last row already: the clear is what shows that
    // the line has run.
    EXPECT_TRUE(poll_until([&] {
        const std::vector<std::string> rows = tmux.rows();
        return !rows.empty() && rows.front() == "$";
    }));
    tmux.type("fg\n");
    ASSERT_TRUE(tmux.wait_for_row_end(prompt + "sta"));
    EXPECT_EQ(tmux.cursor_x(), static_cast<int>((prompt + "sta").size()));
    tmux.type("tus\r");
    ASSERT_TRUE(tmux.wait_for("PRIMARY TARGET"));
    ASSERT_TRUE(tmux.wait_for_row_end(prompt));
    tmux.type("qu\r");
    ASSERT_TRUE(tmux.wait_for("Quit, are you sure?(y/n)"));
    // The shell's line only once the game has ended: keys the game read with its y would be
    // lost with it.
    tmux.type("y");
    ASSERT_TRUE(tmux.wait_for_row_end("$"));
    tmux.type("stty -g > " + end + "\n");
    const std::string shell_settings = read_file(before);
    ASSERT_FALSE(shell_settings.empty());
    EXPECT_EQ(read_file(after), shell_settings);
    EXPECT_TRUE(poll_until([&] { return !read_file(end).empty(); }));
    EXPECT_EQ(read_file(end), shell_settings);
    const std::vector<std::string> screen = tmux.rows();
    int statuses = 0;
    for (const std::string& row : screen) statuses += row == prompt + "status";
    EXPECT_EQ(statuses, 1);
    for (const std::string& file : {before, after, end}) std::remove(file.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace x7::test
