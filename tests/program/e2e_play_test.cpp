// The player's paths, end to end: the installed program on a pseudo-terminal of 80 by 24,
// typed at as a person types, read back as a person sees the screen.
//
// After every step of a path the screen must show what the same keys give on pipes: the
// last 24 lines of the transcript, line for line. The pipe transcript is checked against its
// golden files elsewhere, so this holds the terminal to the same game: the 80 columns, the
// glyphs, the echo, the wraps, the pauses. The editing path checks the live echo as well.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program/e2e_installed.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string seed = "45296.78";

// The same keys for a pipe: there the terminal's Backspace byte (127) is a character.
std::string pipe_keys(std::string keys) {
    for (char& c : keys) {
        if (c == '\x7f') c = '\x08';
    }
    return keys;
}

// A game on the pseudo-terminal, and the transcript of the same keys on pipes.
class Player {
public:
    Player() : child_({installed().program, "--seed", seed}) {}

    // Types the keys, waits until the screen has caught up with the pipe transcript of every
    // key so far, and checks that it shows the same. Keys that end the program are typed
    // with `compare` false: expect_clean_end compares once it has read everything.
    void type(const std::string& keys, bool compare = true) {
        typed_ += keys;
        child_.send(keys);
        const PipedRun piped = run_piped({installed().program, "--seed", seed}, pipe_keys(typed_));
        ASSERT_EQ(piped.ending.exit_code, 0);
        expected_ = piped.out;
        if (!compare) return;
        ASSERT_TRUE(child_.read_until_transcript(expected_)) << "the screen never caught up";
        expect_screen_as_piped();
    }

    void expect_screen_as_piped() const {
        std::vector<std::string> lines = lines_of(expected_);
        if (lines.size() > ScreenModel::rows) {
            lines.erase(lines.begin(), lines.end() - ScreenModel::rows);
        }
        const ScreenModel model = screen();
        for (int r = 0; r < ScreenModel::rows; ++r) {
            const std::string want = r < static_cast<int>(lines.size()) ? lines[r] : "";
            EXPECT_EQ(model.row(r), ScreenModel::as_row(want)) << "row " << r;
        }
    }

    // Types keys whose echo ends with a beep (a NUL is a key the entry refuses), so that the
    // whole echo has been read once the bell has.
    void type_then_beep(const std::string& keys) {
        const std::size_t mark = child_.output().size();
        typed_ += keys + std::string(1, '\0');
        child_.send(keys + std::string(1, '\0'));
        ASSERT_TRUE(child_.read_until("\a", mark));
    }

    ScreenModel screen() const { return ScreenModel(child_.output()); }
    PtyChild& child() { return child_; }

    // The program must now end by itself, with status 0 and the terminal as it was.
    void expect_clean_end() {
        EXPECT_TRUE(exited_cleanly(child_));
        const ScreenModel model = screen_of(child_);
        EXPECT_EQ(model.cursor_shape(), 0);  // the terminal's own cursor again
        EXPECT_EQ(model.cursor_column(), 1);
        expect_screen_as_piped();
    }

private:
    PtyChild child_;
    std::string typed_;
    std::string expected_;
};

struct Path {
    const char* name;
    std::vector<std::string> steps;  // each typed after the screen has shown the last
};

std::vector<std::string> repeated(const std::string& step, int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n), step);
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Path paths[] = {
    {"StartFirstKeyBriefingQuit", {"", "k", "qu\r", "y"}},
    {"KeyTypedDuringThePause", {"", "kst\r", "qu\ry"}},
    {"ATurnOfEachCommand",
     {"",        " ",    "co\r", "90\r", "al\r", "5000\r", "st\r", "ra\r", "na\r",
      "mo\r",    "se\r", "au\r", "30\r", "ev\r", "ec\r",   "ph\r", "s\r",  "ar\r",
      "ABCDE\r", "bo\r", "xx\r", "\r",   "q\r",  "qu\r",   "y"}},
    {"RedoFromStart", {"", "k", "co\r", "1,2\r", "x\r", "90\r", "st\r", "qu\ry"}},
    {"QuitDeclinedThenAccepted", {"", "k", "qu\r", "n", "QUIT\r", "\x1b", "Quit\r", "Y"}},
    {"TabEscAndALongLine",
     {"", "k", "\tst\r", "junk\x1bra\r", "s" + std::string(200, 't') + "\r",
      std::string(300, 'x') + "\r", "qu\ry"}},
    {"FullMissionToTheSummaryAndGoAgain",
     joined({{"", "k"}, repeated("au\r,,9\r", 5), {"y\r", "st\r", "qu\ry"}})},
    {"FullMissionToTheSummaryAndNoMore", joined({{"", "k"}, repeated("au\r,,9\r", 5), {" n \r"}})},
};

void PrintTo(const Path& path, std::ostream* out) { *out << path.name; }

class PlayerPath : public ::testing::TestWithParam<Path> {};

TEST_P(PlayerPath, TheScreenShowsTheGame) {
    ASSERT_FALSE(installed().prefix.empty());
    Player player;
    const std::vector<std::string>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("after typing [" + steps[i].substr(0, 40) + "]");
        player.type(steps[i], i + 1 < steps.size());
        if (::testing::Test::HasFatalFailure()) return;
    }
    player.expect_clean_end();
}

std::string path_name(const ::testing::TestParamInfo<Path>& path) { return path.param.name; }

INSTANTIATE_TEST_SUITE_P(E2E, PlayerPath, ::testing::ValuesIn(paths), path_name);

// The two glyph lines of a turn, each two columns wide, around an entry.
TEST(E2E, EscapeLinesShowTheArrowGlyph) {
    Player player;
    player.type("");
    player.type("k");
    const ScreenModel model = player.screen();
    // The briefing's end, the escape-41 line twice, the prompt; the arrow takes one column.
    EXPECT_EQ(model.row(20), "GOOD LUCK!");
    EXPECT_EQ(model.row(21), "\u2190)");
    EXPECT_EQ(model.row(23), "COMMAND?");
    EXPECT_EQ(model.cursor_row(), 23);
    EXPECT_EQ(model.cursor_column(), 10);
    player.type("st\r");
    const ScreenModel after = player.screen();
    EXPECT_EQ(after.row(16), "COMMAND? st");
    EXPECT_EQ(after.row(17), "\u2190(");
    player.type("qu\ry", false);
    player.expect_clean_end();
}

// Every editing key on the live echo: the screen while the line is typed, before Enter.
TEST(E2E, LineEntryEditing) {
    Player player;
    player.type("");
    player.type("k");
    const int row = 23;  // the prompt's row, the last of the screen
    const auto expect_echo = [&](std::string_view text, int column, int shape) {
        const ScreenModel model = player.screen();
        EXPECT_EQ(model.row(row), ScreenModel::as_row("COMMAND? " + std::string(text)));
        EXPECT_EQ(model.cursor_row(), row);
        EXPECT_EQ(model.cursor_column(), column);
        EXPECT_EQ(model.cursor_shape(), shape);  // 3 underline (overwrite), 1 block (insert)
    };
    player.type_then_beep("xt");
    expect_echo("xt", 12, 3);
    player.type_then_beep("\x1b[Hs");  // Home, then s over the x
    expect_echo("st", 11, 3);
    player.type_then_beep("\x1b[2~ab");  // Ins: a and b go in before the t
    expect_echo("sabt", 13, 1);
    player.type_then_beep("\x1b[F");  // End: back to overwrite
    expect_echo("sabt", 14, 3);
    player.type_then_beep("\x1b[D\x1b[D\x7f");  // Left twice, Backspace
    expect_echo("sbt", 11, 3);
    player.type_then_beep("\x1b[3~\x1b[3~");  // Delete twice
    expect_echo("s", 11, 3);
    player.type_then_beep("\t");  // Tab: blanks up to the 8th character of the entry
    expect_echo("s", 18, 3);
    player.type_then_beep("\x1b[H\x1b[1;5C");  // Home, then Ctrl-Right: to the end
    expect_echo("s", 18, 3);
    player.type_then_beep("\x1b");  // Esc erases the line
    expect_echo("", 10, 3);
    player.type_then_beep("ab\x1b[D\x1b[D\x1b[C");  // Left twice, Right
    expect_echo("ab", 11, 3);
    player.type_then_beep("\x1b[C\x1b[C");  // Right at the end adds a blank
    expect_echo("ab ", 13, 3);
    player.type_then_beep("\x1b");
    expect_echo("", 10, 3);

    // Across the wrap: 75 characters from column 10 fill the row and 4 of the next.
    player.type_then_beep(std::string(75, 'a'));
    {
        const ScreenModel model = player.screen();
        EXPECT_EQ(model.row(row - 1), "COMMAND? " + std::string(71, 'a'));
        EXPECT_EQ(model.row(row), "aaaa");
        EXPECT_EQ(model.cursor_row(), row);
        EXPECT_EQ(model.cursor_column(), 5);
    }
    player.type_then_beep(std::string(6, '\x7f'));  // Backspace back across the wrap
    {
        const ScreenModel model = player.screen();
        EXPECT_EQ(model.row(row - 1), "COMMAND? " + std::string(69, 'a'));
        EXPECT_EQ(model.row(row), "");
        EXPECT_EQ(model.cursor_row(), row - 1);
        EXPECT_EQ(model.cursor_column(), 79);
    }
    player.type_then_beep("\x1b[F\x1b[2~xyz");  // grows across the wrap again, in insert mode
    {
        const ScreenModel model = player.screen();
        EXPECT_EQ(model.row(row - 1), "COMMAND? " + std::string(69, 'a') + "xy");
        EXPECT_EQ(model.row(row), "z");
        EXPECT_EQ(model.cursor_shape(), 1);
    }
    player.type("\x1b[H\x1b[1;5Fst\r");  // Home, Ctrl-End deletes it all: st
    EXPECT_NE(player.child().output().find("COURSE 162 T"), std::string::npos);
    player.type("qu\ry", false);
    player.expect_clean_end();
}

}  // namespace
}  // namespace x7::test
