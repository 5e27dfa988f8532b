// The game from the title on: a mission, its ending and summary, and Y for another one,
// which follows at once, without clearing the screen or waiting for a key.
#include "commands/game_loop.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// A clock (hundredths since midnight) whose mission starts below 150 m and whose first
// evasive action goes down: the bomber flies into the ground.
long clock_for_a_crash() {
    for (long hundredths = 0; hundredths < 8640000; ++hundredths) {
        RandomGenerator g;
        g.seed_random(static_cast<float>(hundredths / 100.0L));
        for (int i = 0; i < 2; ++i) g.random_unit();
        if (std::floor(g.random_unit() * 25000.0) >= 150) continue;
        for (int i = 0; i < 7; ++i) g.random_unit();
        g.random_unit();
        if (g.random_unit() < 0.5f) return hundredths;
    }
    return -1;
}

TEST(GameLoop, GoAgainStartsTheNextBriefingDirectly) {
    const long clock = clock_for_a_crash();
    ASSERT_GE(clock, 0);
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
    EXPECT_EQ(game.state.bomber.irradiated, CrewState::unharmed);
    EXPECT_EQ(game.state.mission.mission_time, 0);
    EXPECT_GE(game.state.bomber.altitude, 0);
    const std::string waiting = "GOOD LUCK!\n\x1b)\n\x1b)\nCOMMAND? ";
    EXPECT_EQ(screen.substr(screen.size() - waiting.size()), waiting);
}

TEST(GameLoop, QuitEndsTheProgram) {
    const std::string screen = play_through("kquit\nyST\n").screen;
    // Nothing after the question: the key is not shown, ST is never read.
    const std::string last =
        "GOOD LUCK!\n\x1b)\n" + turn_head("quit") + "Quit, are you sure?(y/n)\n";
    EXPECT_EQ(screen.substr(screen.size() - last.size()), last);
}

}  // namespace
}  // namespace x7::test
