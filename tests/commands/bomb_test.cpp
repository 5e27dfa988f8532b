// The bomb: arming with the fail-safe code, the release on a city within 250 km.
#include "commands/bomb.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "game/mission_end.hpp"
#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

constexpr int kiyev = 3, moskva = 5;

// The detection factor after arming: 0.3 times 10, stored as a single.
float armed_factor(float factor) { return static_cast<float>(double(factor) * 10); }

TEST(ArmBomb, TheCodeAndTheState) {
    struct Row {
        int state_before;
        const char* entry;  // nullptr: nothing is asked
        const char* answer;
        int state_after;
    };
    const Row rows[] = {
        {0, "QWERT", "BOMB ARMED.\n", 1},
        {0, "qwert", "BOMB ARMED.\n", 1},
        {0, "  QWERT  ", "BOMB ARMED.\n", 1},
        {0, "QWERTY", "WRONG CODE.\n", 0},
        {0, "QWER", "WRONG CODE.\n", 0},
        {0, "QWERX", "WRONG CODE.\n", 0},
        {0, "", "WRONG CODE.\n", 0},
        {1, "X", "BOMB ARMED.\n", 1},  // the state decides, not the code
        {2, nullptr, "BOMB ALREADY DROPPED.\n", 2},
    };
    for (const Row& row : rows) {
        Mission m;
        m.s.bomb_state = row.state_before;
        m.s.detection_factor = 0.3f;
        const std::string keys = row.entry ? std::string(row.entry) + "\n" : "";
        m.turn("AR\n" + keys);
        const std::string prompt = row.entry ? "FAIL SAFE CODE? " + keys : "";
        SCOPED_TRACE(testing::Message() << "state " << row.state_before << " entry "
                                        << (row.entry ? row.entry : "none"));
        EXPECT_EQ(m.output(), turn_head("AR") + prompt + row.answer);
        EXPECT_EQ(m.s.bomb_state, row.state_after);
        const bool multiplied = std::string(row.answer) == "BOMB ARMED.\n";
        EXPECT_EQ(m.s.detection_factor, multiplied ? armed_factor(0.3f) : 0.3f);
    }
}

TEST(ArmBomb, EveryArmingMultipliesTheDetectionFactorAgain) {
    Mission m;
    m.turn("AR\nQWERT\n");
    m.turn("AR\nQWERT\n");
    EXPECT_EQ(m.s.detection_factor, armed_factor(armed_factor(0.3f)));  // 30
    EXPECT_FLOAT_EQ(m.s.detection_factor, 30);
    m.turn("AR\nWRONG\n");
    EXPECT_EQ(m.output(), turn_head("AR") + "FAIL SAFE CODE? WRONG\nBOMB ARMED.\n");
    EXPECT_EQ(m.s.detection_factor, armed_factor(armed_factor(armed_factor(0.3f))));
}

TEST(DropBomb, TargetsRangeAndConfirmation) {
    struct Row {
        const char* what;
        int state_before;
        double north_of_moskva;
        const char* keys;
        const char* screen;
        int state_after;
    };
    const Row rows[] = {
        {"not armed", 0, 300, "", "BOMB NOT ARMED.\n", 0},
        {"already dropped", 2, 300, "", "BOMB ALREADY DROPPED.\n", 2},
        {"the home base", 1, 300, "TH\n", "TARGET? TH\nIMPROPER TARGET.\n", 1},
        {"the home base by name", 1, 300, "THULE\n", "TARGET? THULE\nIMPROPER TARGET.\n", 1},
        {"a defense complex", 1, 300, "PODOL'SK\n", "TARGET? PODOL'SK\nIMPROPER TARGET.\n", 1},
        {"one letter", 1, 300, "M\n", "TARGET? M\nIMPROPER TARGET.\n", 1},
        {"nothing", 1, 300, "\n", "TARGET? \nIMPROPER TARGET.\n", 1},
        {"no site", 1, 300, "XX\n", "TARGET? XX\nIMPROPER TARGET.\n", 1},
        {"250.5 km", 1, 250.5, "MOSKVA\n", "TARGET? MOSKVA\nMOSKVA NOT IN RANGE.\n", 1},
        {"250 km, declined", 1, 250, "mo\nN\n", "TARGET? mo\nCONFIRM DROP (Y/N)? N\n", 1},
        {"YES is no yes", 1, 250, "MO\nYES\n", "TARGET? MO\nCONFIRM DROP (Y/N)? YES\n", 1},
        {"250 km, y", 1, 250, "MOS\ny\n", "TARGET? MOS\nCONFIRM DROP (Y/N)? y\nMOSKVA DESTROYED.\n",
         2},
    };
    for (const Row& row : rows) {
        Mission m;
        m.s.bomb_state = row.state_before;
        m.s.altitude = m.s.ordered_altitude = 0;  // no launch after the command
        m.place_near(moskva, 0, -row.north_of_moskva);
        m.turn("BO\n" + std::string(row.keys));
        EXPECT_EQ(m.output(), turn_head("BO") + row.screen) << row.what;
        EXPECT_EQ(m.s.bomb_state, row.state_after) << row.what;
        EXPECT_EQ(m.s.destroyed_target, row.state_after == 2 && row.state_before == 1 ? moskva : 0)
            << row.what;
    }
}

TEST(DropBomb, TheReleaseOnAnAlternate) {
    Mission m;
    m.turn("AR\nQWERT\n");
    m.s.altitude = m.s.ordered_altitude = 0;
    m.place_near(kiyev, 0, -100);
    const std::size_t delays = m.device.pauses().size();
    m.turn("BO\nKIYEV\nY\n");
    EXPECT_EQ(m.output(),
              turn_head("BO") + "TARGET? KIYEV\nCONFIRM DROP (Y/N)? Y\nKIYEV DESTROYED.\n");
    EXPECT_EQ(m.device.pauses().size(), delays + 1);  // the short pause before the line
    EXPECT_EQ(m.s.bomb_state, 2);
    EXPECT_EQ(m.s.destroyed_target, kiyev);
    EXPECT_EQ(m.s.speed, 4750);
    EXPECT_EQ(m.s.climb_rate, 150);
    EXPECT_EQ(m.s.detection_factor, static_cast<float>(double(armed_factor(0.3f)) / 15));
    EXPECT_FLOAT_EQ(m.s.detection_factor, 0.2f);

    m.turn("BO\n");
    EXPECT_EQ(m.output(), turn_head("BO") + "BOMB ALREADY DROPPED.\n");
    m.turn("AR\n");
    EXPECT_EQ(m.output(), turn_head("AR") + "BOMB ALREADY DROPPED.\n");

    m.clear_output();
    m.device.add_keys("N\n");
    mission_summary(m.console, m.s);
    const std::string summary = "MISSION SUMMARY:\nSECONDARY TARGET, KIYEV DESTROYED.\n";
    EXPECT_EQ(m.output().substr(0, summary.size()), summary);
}

}  // namespace
}  // namespace x7::test
