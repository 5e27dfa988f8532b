// The game from the title on: a mission, its ending and summary, and Y for another one,
// which follows at once, without clearing the screen or waiting for a key.
#include "commands/game_loop.hpp"

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// At 00:00:02.83 the mission starts at 30 m (its third draw is .0012), and the first
// evasive action, its draws .9910 and .1553 after the ten of the start, goes 497 m down:
// the bomber flies into the ground.
TEST(GameLoop, GoAgainStartsTheNextBriefingDirectly) {
    const long clock = 283;
    // The first key, EV into the ground, Y; then the input ends at the next prompt.
    const PlayedGame game = play_through("kEV\ny\n", clock);
    const std::string& screen = game.screen;
    EXPECT_EQ(game.clears, 1);
    EXPECT_EQ(count_of(screen, "** X-7 BOMBER GAME **"), 1u);
    EXPECT_EQ(count_of(screen, "YOU ARE FLYING A X7 BOMBER OUT OF"), 2u);
    EXPECT_NE(screen.find(turn_head("EV") + "X7 CRASHES IN TO  HILLSIDE.\n"
                                            "MISSION SUMMARY:\n"
                                            "DEFENSE COMPLEXES DESTROYED:\n"
                                            "   NONE\n"
                                            "CREW DEAD.\n"
                                            "GO AGAIN (Y/N)? y\n"
                                            "\n"
                                            "YOU ARE FLYING A X7 BOMBER OUT OF\n"),
              std::string::npos);
    // The new mission is set up afresh and waits at its first prompt.
    EXPECT_EQ(game.state.bomber.crew_fate, CrewFate::unharmed);
    EXPECT_EQ(game.state.mission.time, 0);
    EXPECT_GE(game.state.bomber.altitude, 0);
    const std::string waiting = "GOOD LUCK!\n\x1b)\n\x1b)\nCOMMAND? ";
    EXPECT_EQ(screen.substr(screen.size() - waiting.size()), waiting);
}

// The title waits for a key, and with none to come nothing follows it: no clock is read,
// nothing drawn, no briefing.
TEST(GameLoop, NoKeyAfterTheTitleEndsTheGame) {
    const PlayedGame game = play_through("");
    const std::string title_end = "FREE TO PLAY, SHARE AND CHANGE\n";
    ASSERT_GE(game.screen.size(), title_end.size());
    EXPECT_EQ(game.screen.substr(game.screen.size() - title_end.size()), title_end);
    EXPECT_EQ(game.state.mission.fail_safe_code, "");
}

TEST(GameLoop, QuitEndsTheProgram) {
    const std::string screen = play_through("kquit\nyST\n").screen;
    // Nothing after the question: the key is not shown, ST is never read.
    const std::string last =
        "GOOD LUCK!\n\x1b)\n" + turn_head("quit") + "Quit, are you sure?(y/n)\n";
    EXPECT_EQ(screen.substr(screen.size() - last.size()), last);
}

// A terminal in its own cooked mode sends a whole line at Enter: a question of one key takes
// the line's first key (Enter for an empty line) and the rest of the line with it, while the
// autopilot's entry still takes every key. Byte by byte, the Enter after an answer is a key.
TEST(GameLoop, AnswersTakeTheFirstKeyOfTheirLine) {
    const std::string declined = "Quit, are you sure?(y/n)\nLEGAL COMMANDS ARE:\n";
    struct Row {
        const char* name;
        KeyArrival arrival;
        std::string keys;
        std::string shown;     // on the screen
        std::size_t lists;     // legal-command lists on the screen
        bool plays_on = true;  // to ST at the next prompt; else the game ends on `shown`
    };
    const Row rows[] = {
        {"a word after the title", KeyArrival::by_line, "yes\nst\n",
         "GOOD LUCK!\n\x1b)\n" + turn_head("st"), 0},
        {"an empty line after the title", KeyArrival::by_line, "\nst\n",
         "GOOD LUCK!\n\x1b)\n" + turn_head("st"), 0},
        {"n declines the quit", KeyArrival::by_line, "k\nqu\nn\nst\n", declined, 1},
        {"an empty line declines it", KeyArrival::by_line, "k\nqu\n\nst\n", declined, 1},
        {"no declines it", KeyArrival::by_line, "k\nqu\nno\nst\n", declined, 1},
        {"the autopilot takes every key", KeyArrival::by_line, "k\nau\n0,10\nst\n",
         "TIME FOR  AUTO PILOT (S,M,H)? 0,10\n", 0},
        {"byte by byte the Enter is an entry", KeyArrival::by_byte, "kqu\nn\nst\n", declined, 2},
        // The question takes "y" and with it the line: the program ends, ST is never read.
        {"yes in a line quits", KeyArrival::by_line, "k\nqu\nyes\nst\n",
         turn_head("qu") + "Quit, are you sure?(y/n)\n", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PlayedGame game = play_through(row.keys, TestMission::clock, row.arrival);
        EXPECT_EQ(count_of(game.screen, "LEGAL COMMANDS ARE:"), row.lists);
        if (!row.plays_on) {
            EXPECT_TRUE(game.screen.ends_with(row.shown)) << game.screen;
            EXPECT_TRUE(game.keys_left);
            continue;
        }
        EXPECT_NE(game.screen.find(row.shown), std::string::npos);
        // Every line was taken, the last one (ST) at a COMMAND prompt.
        EXPECT_FALSE(game.keys_left);
        EXPECT_NE(game.screen.find(turn_head("st")), std::string::npos);
    }
}

}  // namespace
}  // namespace x7::test
