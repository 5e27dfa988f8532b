// Hostile keys on a real terminal, through the installed program: broken escape sequences,
// bytes that are no UTF-8, characters outside the PC set, NUL, overlong lines. The game
// beeps or ignores them, stays at its prompt, and does not spin while it waits.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>

#include <gtest/gtest.h>

#include "tests/program/e2e_installed.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string prompt = "COMMAND? ";

// The processor time the only child of this thread has used, in clock ticks; -1 if unknown.
long child_cpu_ticks() {
    std::ifstream children("/proc/thread-self/children");
    long pid = 0;
    if (!(children >> pid)) return -1;
    const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(text.substr(name_end + 2));
    std::vector<std::string> field;
    for (std::string f; fields >> f;) field.push_back(f);
    if (field.size() < 13) return -1;
    return std::stol(field[11]) + std::stol(field[12]);  // utime and stime
}

// A game at its first COMMAND prompt.
struct AtPrompt {
    PtyChild child{{installed().program, "--seed", "45296.78"}};
    AtPrompt() {
        EXPECT_TRUE(child.read_until("FREE TO PLAY"));
        child.send("k");
        EXPECT_TRUE(child.read_until(prompt));
    }
    // Types the keys, then asks for a status report: it must come, and the prompt after it.
    void expect_status_after(const std::string& keys) {
        const std::size_t mark = child.output().size();
        child.send(keys);
        child.send("\x15st\r");
        ASSERT_TRUE(child.read_until("COURSE 162 T", mark));
        ASSERT_TRUE(child.read_until(prompt, child.output().find("COURSE 162 T", mark)));
    }
    // Reads until n more bells have rung after the position `from`.
    bool read_bells(int n, std::size_t from) {
        for (int i = 0; i < n; ++i) {
            if (!child.read_until("\a", from)) return false;
            from = child.output().find('\a', from) + 1;
        }
        return true;
    }
    void quit() {
        child.send("qu\ry");
        EXPECT_TRUE(exited_cleanly(child));
    }
};

TEST(E2EHostile, KeysTheEntryCannotUse) {
    ASSERT_FALSE(installed().prefix.empty());
    struct Case {
        const char* name;
        std::string keys;
        int bells;          // heard
        std::string shown;  // the entry's echo then
    };
    // All bytes but Ctrl-C, which ends the program, and the two Enters. Ctrl-Z comes last: it
    // is job control, not a key, and the game leaves raw mode for its stop (which here ends at
    // once), so no key may follow it until the line is written anew in raw mode.
    std::string every_byte;
    for (int b = 0; b < 256; ++b) {
        if (b != 3 && b != 10 && b != 13 && b != 26) every_byte += static_cast<char>(b);
    }
    every_byte += '\x1a';
    const Case cases[] = {
        {"a euro sign, outside the set", "\xe2\x82\xac", 1, ""},
        {"a character of the set", "\xc3\xa9", 0, "\u00e9"},
        {"NUL", std::string(1, '\0'), 1, ""},
        {"a stray continuation byte", "\x80", 1, ""},
        {"a lead byte without its continuation", "\xc3z", 1, "z"},
        {"an overlong encoding", "\xc0\xaf", 2, ""},
        {"a sequence that names no key", "\x1b[99~\x1b[1;2;3;4;5;6;7;8;9;1;2;3q", 0, ""},
        {"300 characters", std::string(300, 'q'), 45, "COMMAND? " + std::string(71, 'q')},
    };
    AtPrompt game;  // one game for all: after each case, Ctrl-U erases the entry
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t mark = game.child.output().size();
        // F12 is ignored, and the beep of a NUL marks the end of what the keys gave.
        game.child.send(c.keys + "\x1b[24~" + std::string(1, '\0'));
        ASSERT_TRUE(game.read_bells(c.bells + 1, mark));
        const ScreenModel model(game.child.output());
        const std::string row = model.row(model.cursor_row() - (c.keys.size() > 71 ? 3 : 0));
        const std::string shown =
            c.shown.starts_with("COMMAND? ") ? c.shown : "COMMAND? " + c.shown;
        EXPECT_EQ(row, ScreenModel::as_row(shown)) << game.child.output().substr(mark);
        const std::size_t erased = game.child.output().size();
        const std::string& out = game.child.output();
        EXPECT_EQ(std::count(out.begin() + static_cast<long>(mark),
                             out.begin() + static_cast<long>(erased), '\a'),
                  c.bells + 1);
        game.child.send("\x15" + std::string(1, '\0'));
        ASSERT_TRUE(game.read_bells(1, erased));
    }
    const std::size_t mark = game.child.output().size();
    game.child.send(every_byte);
    ASSERT_TRUE(game.child.read_until("\x1b[0 q", mark));  // the stop
    ASSERT_TRUE(
        game.child.read_until("\r\x1b[J" + prompt, game.child.output().find("\x1b[0 q", mark)));
    game.expect_status_after("");
    game.quit();
}

TEST(E2EHostile, AnEscapeSequenceCutOffWaitsNoLongerAndDoesNotSpin) {
    ASSERT_FALSE(installed().prefix.empty());
    AtPrompt game;
    for (const char* cut : {"\x1b[1;", "\x1b", "\x1bO", "\x1b[[", "\xe2\x82"}) {
        SCOPED_TRACE(std::string(cut).substr(1));
        const long before = child_cpu_ticks();
        game.child.send(cut);
        ::poll(nullptr, 0, 500);  // the rest never comes
        const long after = child_cpu_ticks();
        ASSERT_GE(before, 0);
        // A spinning wait would use the whole half second (50 ticks); a blocked one none.
        EXPECT_LT(after - before, 10);
        game.expect_status_after("");
    }
    game.quit();
}

}  // namespace
}  // namespace x7::test
