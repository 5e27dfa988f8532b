// The bomb: arming with the fail-safe code, the release on a city within 250 km.
#include "commands/bomb.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "game/mission_end.hpp"
#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

// Site numbers, used both to place the bomber and to check destroyed_target. Cities come first in
// the numbering and the complexes follow, from 11 on.
constexpr int kiyev = 3, moskva = 5;
constexpr BombState unarmed = BombState::not_armed, armed = BombState::armed,
                    released = BombState::released;

// The detection factor after arming: 0.3 times 10, stored as a single.
float armed_factor(float factor) { return static_cast<float>(double(factor) * 10); }

TEST(ArmBomb, TheCodeAndTheState) {
    struct Row {
        BombState state_before;
        const char* entry;  // nullptr: nothing is asked
        const char* answer;
        BombState state_after;
    };
    // Case and surrounding blanks make no difference, but the code has to match whole: one letter
    // more, one less or one wrong is refused, and so is an empty line.
    const Row rows[] = {
        {unarmed, "QWERT", "BOMB ARMED.\n", armed},
        {unarmed, "qwert", "BOMB ARMED.\n", armed},
        {unarmed, "  QWERT  ", "BOMB ARMED.\n", armed},
        {unarmed, "QWERTY", "WRONG CODE.\n", unarmed},
        {unarmed, "QWER", "WRONG CODE.\n", unarmed},
        {unarmed, "QWERX", "WRONG CODE.\n", unarmed},
        {unarmed, "", "WRONG CODE.\n", unarmed},
        {armed, "X", "BOMB ARMED.\n", armed},  // the state decides, not the code
        {released, nullptr, "BOMB ALREADY DROPPED.\n", released},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.bomber.bomb_state = row.state_before;
        m.s.bomber.detection_factor = 0.3f;
        // A row without an entry feeds no keys after the command, and its expected output has no
        // question either.
        const std::string keys = row.entry ? std::string(row.entry) + "\n" : "";
        m.turn("AR\n" + keys);
        const std::string prompt = row.entry ? "FAIL SAFE CODE? " + keys : "";
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(row.state_before)
                                        << " entry " << (row.entry ? row.entry : "none"));
        EXPECT_EQ(m.output(), turn_head("AR") + prompt + row.answer);
        EXPECT_EQ(m.s.bomber.bomb_state, row.state_after);
        // Goes by the answer and not by a change of state, so the row that is armed before and
        // after also expects the factor to rise from 0.3 to 3.
        const bool multiplied = std::string(row.answer) == "BOMB ARMED.\n";
        EXPECT_EQ(m.s.bomber.detection_factor, multiplied ? armed_factor(0.3f) : 0.3f);
    }
}

// Arming has no guard against being repeated: the factor goes from 0.3 to 3, 30 and then 300, the
// last time with a code that would be refused on an unarmed bomb.
TEST(ArmBomb, EveryArmingMultipliesTheDetectionFactorAgain) {
    TestMission m;
    m.turn("AR\nQWERT\n");
    m.turn("AR\nQWERT\n");
    EXPECT_EQ(m.s.bomber.detection_factor, armed_factor(armed_factor(0.3f)));  // 30
    EXPECT_FLOAT_EQ(m.s.bomber.detection_factor, 30);
    m.turn("AR\nWRONG\n");
    EXPECT_EQ(m.output(), turn_head("AR") + "FAIL SAFE CODE? WRONG\nBOMB ARMED.\n");
    // Nested calls round to single after each multiplication, as the stored factor does, so the
    // exact comparison holds. One multiplication by 1000 could differ in the last bit.
    EXPECT_EQ(m.s.bomber.detection_factor, armed_factor(armed_factor(armed_factor(0.3f))));
}

TEST(DropBomb, TargetsRangeAndConfirmation) {
    struct Row {
        const char* what;
        BombState state_before;
        double north_of_moskva;
        const char* keys;
        const char* screen;
        BombState state_after;
    };
    // The improper targets are tried from 300 km, beyond bomb range, so their answer shows that
    // the name is judged before the distance. The limit itself counts as in range: 250 km leads to
    // the confirmation, 250.5 km does not. Just a single Y, in either case, releases the bomb; YES
    // leaves it armed.
    const Row rows[] = {
        {"not armed", unarmed, 300, "", "BOMB NOT ARMED.\n", unarmed},
        {"already dropped", released, 300, "", "BOMB ALREADY DROPPED.\n", released},
        {"the home base", armed, 300, "TH\n", "TARGET? TH\nIMPROPER TARGET.\n", armed},
        {"the home base by name", armed, 300, "THULE\n", "TARGET? THULE\nIMPROPER TARGET.\n",
         armed},
        {"a defense complex", armed, 300, "PODOL'SK\n", "TARGET? PODOL'SK\nIMPROPER TARGET.\n",
         armed},
        {"one letter", armed, 300, "M\n", "TARGET? M\nIMPROPER TARGET.\n", armed},
        {"nothing", armed, 300, "\n", "TARGET? \nIMPROPER TARGET.\n", armed},
        {"no site", armed, 300, "XX\n", "TARGET? XX\nIMPROPER TARGET.\n", armed},
        {"250.5 km", armed, 250.5, "MOSKVA\n", "TARGET? MOSKVA\nMOSKVA NOT IN RANGE.\n", armed},
        {"250 km, declined", armed, 250, "mo\nN\n", "TARGET? mo\nCONFIRM DROP (Y/N)? N\n", armed},
        {"YES is no yes", armed, 250, "MO\nYES\n", "TARGET? MO\nCONFIRM DROP (Y/N)? YES\n", armed},
        {"250 km, y", armed, 250, "MOS\ny\n",
         "TARGET? MOS\nCONFIRM DROP (Y/N)? y\nMOSKVA DESTROYED.\n", released},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.bomber.bomb_state = row.state_before;
        // Both altitudes are needed: at 0 the launch chance is 0, but with a higher order left
        // standing the step would climb and bring the chance back.
        m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;  // no launch after the command
        // The y coordinate falls towards the north, as flying a course of 0 lowers it, so the
        // distance north is passed negated.
        m.place_near(moskva, 0, -row.north_of_moskva);
        m.turn("BO\n" + std::string(row.keys));
        EXPECT_EQ(m.output(), turn_head("BO") + row.screen) << row.what;
        EXPECT_EQ(m.s.bomber.bomb_state, row.state_after) << row.what;
        // A target is recorded by the drop itself. The row that starts with the bomb already
        // released also ends released, yet must keep 0, which stands for no target.
        EXPECT_EQ(m.s.mission.destroyed_target,
                  row.state_after == released && row.state_before == armed ? moskva : 0)
            << row.what;
    }
}

// Every city can be bombed, the first and the last, and no complex: the bomber on each.
TEST(DropBomb, TheFirstAndTheLastCityAndNoComplex) {
    struct Row {
        int site;
        const char* keys;
        const char* screen;  // what the command prints; the step's notices follow
        int destroyed;
    };
    // With the bomber right on the site the distance cannot be the reason for a refusal, so site
    // 11 is turned down for being a complex. Sites 1 and 10 are the two ends of the cities' range.
    const Row rows[] = {
        {1, "AR\nY\n", "TARGET? AR\nCONFIRM DROP (Y/N)? Y\nARKHANGELSK DESTROYED.\n", 1},
        {10, "YE\nY\n", "TARGET? YE\nCONFIRM DROP (Y/N)? Y\nYEREVAN DESTROYED.\n", 10},
        {11, "DU\n", "TARGET? DU\nIMPROPER TARGET.\n", 0},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.bomber.bomb_state = armed;
        m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;
        m.place_near(row.site, 0, 0);
        m.turn("BO\n" + std::string(row.keys));
        // Only the beginning is compared, because a complex this close can add its Phoenix-range
        // notice in the step after the command.
        EXPECT_TRUE(m.output().starts_with(turn_head("BO") + row.screen)) << m.output();
        EXPECT_EQ(m.s.mission.destroyed_target, row.destroyed) << row.site;
    }
}

TEST(DropBomb, TheReleaseOnAnAlternate) {
    TestMission m;
    m.turn("AR\nQWERT\n");
    // Set after the arming turn and before the drop, so that the step following the release
    // launches nothing and the whole output can be compared.
    m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;
    m.place_near(kiyev, 0, -100);
    // Arming may have paused the device already, so the drop is measured against the count so far.
    const std::size_t delays = m.device.pauses().size();
    m.turn("BO\nKIYEV\nY\n");
    EXPECT_EQ(m.output(),
              turn_head("BO") + "TARGET? KIYEV\nCONFIRM DROP (Y/N)? Y\nKIYEV DESTROYED.\n");
    EXPECT_EQ(m.device.pauses().size(), delays + 1);  // the short pause before the line
    EXPECT_EQ(m.s.bomber.bomb_state, released);
    EXPECT_EQ(m.s.mission.destroyed_target, kiyev);
    EXPECT_EQ(m.s.bomber.speed, 4750);
    EXPECT_EQ(m.s.bomber.climb_rate, 150);
    // Arming raised 0.3 to 3 and the release divides by 15, which gives 0.2. The expected value
    // repeats the roundings, single after arming and single again after a division in double; the
    // next line checks the plain figure.
    EXPECT_EQ(m.s.bomber.detection_factor, static_cast<float>(double(armed_factor(0.3f)) / 15));
    EXPECT_FLOAT_EQ(m.s.bomber.detection_factor, 0.2f);

    // Once the bomb is gone, neither command gets as far as its question: no target or code is
    // supplied, and the refusal follows at once.
    m.turn("BO\n");
    EXPECT_EQ(m.output(), turn_head("BO") + "BOMB ALREADY DROPPED.\n");
    m.turn("AR\n");
    EXPECT_EQ(m.output(), turn_head("AR") + "BOMB ALREADY DROPPED.\n");

    // The summary is called directly and not through a turn, so the last turn's text has to be
    // cleared here and the keys queued beforehand.
    m.clear_output();
    m.device.add_keys("N\n");
    mission_summary(m.console, m.s.world, m.s.bomber, m.s.mission);
    const std::string summary = "MISSION SUMMARY:\nSECONDARY TARGET, KIYEV DESTROYED.\n";
    // Compares just the opening lines, where Kiyev must appear as a secondary target; the text
    // after them is left open.
    EXPECT_EQ(m.output().substr(0, summary.size()), summary);
}

}  // namespace
}  // namespace x7::test
