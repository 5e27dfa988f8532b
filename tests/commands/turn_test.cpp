// The turn: the escape lines around the prompt, the dispatch on the first two letters, the
// quit question, the legal list, and the time every command costs.
#include "commands/turn.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

const char* const legal_list =
    "LEGAL COMMANDS ARE:\n"
    "CO  TO  CHANGE COURSE\n"
    "AL  TO  CHANGE ALTITUDE\n"
    "ST  TO  GET A STATUS REPORT\n"
    "RA  TO  GET A RADAR REPORT\n"
    "NA  TO  GET NAVIGATION DATA \n"
    "SE  TO  SEARCH FOR  A DEFENSE COMPLEX\n"
    "AU  TO  HAVE AU TO PILOT FLY PLANE\n"
    "EV  TO  CONDUCT EVASIVE ACTION\n"
    "EC  TO  USE ECM\n"
    "PH  TO  LAUNCH PHOENIX MISSILE\n"
    "AR  TO  ARM BOMB\n"
    "BO  TO  DROP BOMB\n";

TEST(Turn, EntriesThatGetTheLegalList) {
    struct Row {
        const char* keys;
        std::string screen;
    };
    const Row rows[] = {
        // Shorter than two characters: no escape-40 line.
        {"\n", "\x1b)\nCOMMAND? \n"},
        {"C\n", "\x1b)\nCOMMAND? C\n"},
        {"XX\n", turn_head("XX")},
        {"quit\nN", turn_head("quit") + "Quit, are you sure?(y/n)\n"},
        {"QU\nx", turn_head("QU") + "Quit, are you sure?(y/n)\n"},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.draw_next(draw_at(0.5));  // 3 + floor(0.5 * 5) = 5 s
        EXPECT_EQ(m.turn(row.keys), Outcome::prompt) << row.keys;
        EXPECT_EQ(m.output(), row.screen + legal_list) << row.keys;
        EXPECT_EQ(m.s.mission.time, 5) << row.keys;
    }
}

TEST(Turn, QuitAnsweredYesEndsTheProgramWithoutShowingTheKey) {
    for (const char* entry : {"quit", "QU"}) {
        TestMission m;
        const std::uint32_t state = m.generator().state();
        EXPECT_EQ(m.turn(std::string(entry) + "\ny"), Outcome::program_over);
        EXPECT_EQ(m.output(), turn_head(entry) + "Quit, are you sure?(y/n)\n");
        EXPECT_EQ(m.s.mission.time, 0);
        EXPECT_EQ(m.generator().state(), state);  // no time cost drawn
    }
}

// Input that ends at any question ends the program there: nothing follows the question, no
// order is taken and no time cost is drawn.
TEST(Turn, InputEndingAtAQuestionEndsTheProgram) {
    struct Row {
        const char* keys;
        std::string screen;
        std::function<void(TestMission&)> setup;
    };
    const auto armed = [](TestMission& m) { m.s.bomber.bomb_state = BombState::armed; };
    const auto over_moskva = [](TestMission& m) {
        m.s.bomber.bomb_state = BombState::armed;
        m.place_near(5, 0, 100);
    };
    const Row rows[] = {
        {"", "\x1b)\nCOMMAND? ", {}},
        {"CO\n", turn_head("CO") + "NEW COURSE? ", {}},
        {"AL\n", turn_head("AL") + "NEW ALTITUDE? ", {}},
        {"NA\n", turn_head("NA") + "WHERE TO? ", {}},
        {"PH\n", turn_head("PH") + "PHOENIX MISSILE ARMED. TARGET? ", {}},
        {"AR\n", turn_head("AR") + "FAIL SAFE CODE? ", {}},
        {"BO\n", turn_head("BO") + "TARGET? ", armed},
        {"BO\nMO\n", turn_head("BO") + "TARGET? MO\nCONFIRM DROP (Y/N)? ", over_moskva},
        {"AU\n12", turn_head("AU") + "TIME FOR  AUTO PILOT (S,M,H)? 12", {}},
        {"QU\n", turn_head("QU") + "Quit, are you sure?(y/n)\n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        TestMission m;
        if (row.setup) row.setup(m);
        const std::uint32_t state = m.generator().state();
        EXPECT_EQ(m.turn(row.keys), Outcome::program_over);
        EXPECT_EQ(m.output(), row.screen);
        EXPECT_EQ(m.s.bomber.ordered_course, 0);
        EXPECT_EQ(m.s.bomber.ordered_altitude, 10000);
        EXPECT_NE(m.s.bomber.bomb_state, BombState::released);
        EXPECT_EQ(m.s.mission.time, 0);
        EXPECT_EQ(m.generator().state(), state);
    }
}

TEST(Turn, OnlyTheFirstTwoLettersChooseTheCommand) {
    for (const char* entry : {"co", "Co", "COURSE", "CO 270"}) {
        TestMission m;
        m.turn(std::string(entry) + "\n90\n");
        EXPECT_EQ(m.output(), turn_head(entry) + "NEW COURSE? 90\n") << entry;
        EXPECT_EQ(m.s.bomber.ordered_course, 90) << entry;
    }
    // SE is also the prefix of SEVASTO POL; the prompt only knows command codes. Every
    // complex lies south-east of the bomber, outside the sector of its northward course.
    TestMission m;
    m.turn("SEVASTOPOL\n");
    EXPECT_EQ(m.output(), turn_head("SEVASTOPOL") + "NO COMPLEX FOUND.\n");
}

TEST(Turn, TwoEscapeLinesStandBeforeTheFirstPrompt) {
    TestDevice device("", TestMission::clock);
    Console console(device);
    MissionState s;
    load_world(console, s.world);
    start_mission(console, s);
    device.add_keys("\n");
    command_prompt(console, s);
    EXPECT_NE(
        device.transcript().find("GOOD LUCK!\n\x1b)\n\x1b)\nCOMMAND? \nLEGAL COMMANDS ARE:\n"),
        std::string::npos);
}

// For every command and outcome: the mission time after the command is
// mission time + a + floor(u * b), u being the draw after the `before` draws the command
// makes itself. Near MOSKVA the complexes draw too, but only after the time is set.
TEST(ChargeTime, EveryCommandAndOutcomeCostsItsPair) {
    const auto armed = [](TestMission& m) { m.s.bomber.bomb_state = BombState::armed; };
    const auto armed_near_moskva = [](TestMission& m) {
        m.s.bomber.bomb_state = BombState::armed;
        m.place_near(5, 0, 100);
    };
    struct Row {
        const char* keys;
        std::function<void(TestMission&)> setup;
        int a, b, before;
    };
    const Row rows[] = {
        {"\n", {}, 3, 5, 0},
        {"X\n", {}, 3, 5, 0},
        {"XX\n", {}, 3, 5, 0},
        {"QU\nn", {}, 3, 5, 0},
        {"AL\n5000\n", {}, 13, 15, 0},
        {"CO\n90\n", {}, 13, 15, 0},
        {"ST\n", {}, 20, 21, 0},
        {"RA\n", {}, 5, 11, 0},
        {"NA\nMOSKVA\n", {}, 40, 41, 0},
        {"NA\nXX\n", {}, 40, 41, 0},
        {"NA\nM\n", {}, 40, 41, 0},
        {"SE\n", {}, 40, 41, 0},
        {"SE\n", [](TestMission& m) { m.s.bomber.course = m.s.bomber.ordered_course = 120; }, 40,
         41, 0},
        {"PH\nM\n", {}, 3, 5, 0},
        {"PH\nS\n", [](TestMission& m) { m.set_slot(1, 4, 8); }, 3, 5, 1},  // the hit draw first
        {"PH\nN\n", {}, 3, 5, 0},
        {"PH\nPECHENGA\n", {}, 3, 5, 0},
        {"PH\n", [](TestMission& m) { m.s.bomber.phoenix_left = 0; }, 3, 5, 0},
        {"EV\n", {}, 10, 21, 4},
        {"EV\n", [](TestMission& m) { m.set_slot(3, 25, 100); }, 10, 21, 5},
        {"EC\n", {}, 3, 5, 1},
        {"EC\n", [](TestMission& m) { m.set_slot(3, 25, 100); }, 3, 5, 2},
        {"AR\nQWERT\n", {}, 13, 15, 0},
        {"AR\nX\n", {}, 13, 15, 0},
        {"AR\n", [](TestMission& m) { m.s.bomber.bomb_state = BombState::released; }, 13, 15, 0},
        {"BO\n", {}, 13, 15, 0},
        {"BO\n", [](TestMission& m) { m.s.bomber.bomb_state = BombState::released; }, 13, 15, 0},
        {"BO\nTH\n", armed, 13, 15, 0},
        {"BO\nMO\n", armed, 13, 15, 0},  // far out of range
        {"BO\nMO\nN\n", armed_near_moskva, 13, 15, 0},
        {"BO\nMO\nY\n", armed_near_moskva, 3, 5, 0},
    };
    for (const Row& row : rows) {
        for (const std::uint32_t n : {0u, draw_at(0.5), last_draw}) {
            TestMission m;
            if (row.setup) row.setup(m);
            m.draw_next(n, row.before + 1);
            const float expected = static_cast<float>(m.s.mission.time + row.a +
                                                      std::floor(double(draw_of(n)) * row.b));
            m.turn(row.keys);
            EXPECT_EQ(m.s.mission.time, expected) << row.keys << " draw " << n;
        }
    }
}

}  // namespace
}  // namespace x7::test
