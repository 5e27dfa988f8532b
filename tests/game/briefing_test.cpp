// The title, the world tables, the start of a mission with its draws, and the briefing.
#include "game/briefing.hpp"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/world.hpp"
#include "tests/game/game_fixture.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// A briefing row: names from columns 1, 13 and 25.
std::string row(std::initializer_list<const char*> names) {
    std::string line;
    for (const char* name : names) {
        // Rounds the length up to the next multiple of 12 before each name: 0 stays 0, the 11
        // letters of ARKHANGELSK become 12, and the 22 after ASTRAKHAN' become 24. The padding
        // comes before a name, so the last one has no blanks after it. A name of 12 characters
        // would run into the next.
        line.resize(((line.size() + 11) / 12) * 12, ' ');
        line += name;
    }
    return line + "\n";
}

TEST(Title, ClearsTheScreenAndStandsInItsColumns) {
    TestDevice device;
    Console console(device);
    MissionState s;
    // Loading the world also prints the title, so the one clear and the whole transcript checked
    // below come from this call.
    load_world(console, s.world);
    EXPECT_EQ(device.clears(), 1);
    const std::vector<std::string> lines = lines_of(device.transcript());
    // Twelve lines, the last of them ended too.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[12], "");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(lines[6], "        ** X-7 BOMBER GAME **");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[9], "");
    // The credits' words are free; their columns are 10, 13 and 9.
    const std::pair<int, int> credits[] = {{8, 9}, {10, 12}, {11, 8}};
    // The first number is an index into lines, the second the count of blanks, one less than the
    // column. A credit line left empty fails too, since the search then finds nothing.
    for (const auto& [line, blanks] : credits) {
        EXPECT_EQ(lines[line].find_first_not_of(' '), std::size_t(blanks)) << lines[line];
    }
}

// Everything from the empty line after the title to the escape-41 line, with the three rows
// of alternates that `alternates` gives.
std::string briefing(const char* primary, const std::string& alternates) {
    // The fail safe code and the defense complexes are fixed text here; only the primary and its
    // alternates vary between the cases.
    return "\n"
           "YOU ARE FLYING A X7 BOMBER OUT OF\n"
           "THULE AFB. YOU ARE IN AN ALERT STATUS\n"
           "ORBITING OVER THE ARCTIC\n"
           "\n"
           "***** FLASH *****\n"
           "HOT WAR HOT WAR HOT WAR\n"
           "\n"
           "YOUR PRIMARY TARGET IS " +
           std::string(primary) +
           ".\n"
           "YOUR FAIL SAFE CODE IS QWERT.\n"
           "\n"
           "YOUR ALTERNATES ARE:\n" +
           alternates +
           "\n"  // one empty line after the third row
           "SOVIET DEFENSE COMPLEXES ARE:\n" +
           row({"DUBOVKA", "KHAR'KOV", "KONOSHA"}) + row({"LIPETSK", "OCHAMCHIRA", "ODESSA"}) +
           row({"ONEGA", "PECHENGA", "PINSK"}) + row({"PODOL'SK", "PSKOV", "ROSTO V"}) +
           row({"SARPA", "SYKTYVKAR", "TALLINN"}) + row({"TBILISI", "UKHTA", "VINNITSA"}) +
           row({"VYBORG", "YARAN'SK"}) +
           "\n"
           "GOOD LUCK!\n"
           "\x1b)\n";
}

TEST(Briefing, AlternatesStandInThreeRowsOfThreeForEveryPrimary) {
    struct Row {
        int primary;
        const char* name;
        std::string alternates;
    };
    const Row rows[] = {
        {5, "MOSKVA",
         row({"ARKHANGELSK", "ASTRAKHAN'", "KIYEV"}) +
             row({"LENINGRAD", "MURMANSK", "SEVASTO POL"}) +
             row({"SVERDLOVSK", "VOLGOGRAD", "YEREVAN"})},
        {10, "YEREVAN",
         row({"ARKHANGELSK", "ASTRAKHAN'", "KIYEV"}) + row({"LENINGRAD", "MOSKVA", "MURMANSK"}) +
             row({"SEVASTO POL", "SVERDLOVSK", "VOLGOGRAD"})},
        {1, "ARKHANGELSK",
         row({"ASTRAKHAN'", "KIYEV", "LENINGRAD"}) + row({"MOSKVA", "MURMANSK", "SEVASTO POL"}) +
             row({"SVERDLOVSK", "VOLGOGRAD", "YEREVAN"})},
    };
    for (const Row& r : rows) {
        TestMission m;
        m.s.mission.primary_target = r.primary;
        const std::size_t pauses = m.device.pauses().size();
        print_briefing(m.console, m.s.world, m.s.mission);
        EXPECT_EQ(m.output(), briefing(r.name, r.alternates)) << r.primary;
        EXPECT_EQ(m.device.pauses().size(), pauses + 1);  // the three seconds
    }
    EXPECT_EQ(row({"ARKHANGELSK", "ASTRAKHAN'", "KIYEV"}), "ARKHANGELSK ASTRAKHAN'  KIYEV\n");
}

// The start of a mission: what the ten draws after the seed make of it, in the order of the
// rules: x, y, altitude, course, primary target, then the five letters of the code.
struct Start {
    float x, y, altitude, course;
    int primary;
    std::string code;
};

void expect_started(const MissionState& s, const Start& start) {
    EXPECT_EQ(s.bomber.x, start.x);
    EXPECT_EQ(s.bomber.y, start.y);
    EXPECT_EQ(s.bomber.altitude, start.altitude);
    EXPECT_EQ(s.bomber.ordered_altitude, start.altitude);
    EXPECT_EQ(s.bomber.course, start.course);
    EXPECT_EQ(s.bomber.ordered_course, start.course);
    EXPECT_EQ(s.mission.primary_target, start.primary);
    EXPECT_EQ(s.mission.fail_safe_code, start.code);
    EXPECT_EQ(s.bomber.max_altitude, 25000);
    EXPECT_EQ(s.bomber.climb_rate, 100);
    EXPECT_EQ(s.bomber.turn_rate, 10);
    EXPECT_EQ(s.bomber.speed, 4500);
    EXPECT_EQ(s.bomber.phoenix_left, 6);
    EXPECT_EQ(s.bomber.bomb_state, BombState::not_armed);
    EXPECT_EQ(s.mission.time, 0);
    EXPECT_EQ(s.mission.command_end_time, 0);
    EXPECT_EQ(s.bomber.ecm_factor, 1.75f);
    EXPECT_EQ(s.bomber.fuel, 18500);
    // The f matters: 0.3 has no exact binary form, so its float and double values differ.
    EXPECT_EQ(s.bomber.detection_factor, 0.3f);
    EXPECT_EQ(s.bomber.crew_fate, CrewFate::unharmed);
    EXPECT_EQ(s.mission.destroyed_target, 0);
    for (int i = 1; i <= site_count; ++i)
        EXPECT_EQ(s.mission.site_status[i], SiteStatus::quiet) << i;
    for (int i = 1; i <= threat_slot_count; ++i) EXPECT_EQ(s.threats[i].designation, 0) << i;
}

// From the start state of a run, 12:34:56.78 seeds the generator to 0x5eff00, whose draws
// .3853 .2911 .9159 .4524 .2978, .3339 .6958 .6372 .4195 .1908 start the mission at
// (6077.921, 3791.099), 22896 m, course 162, for KIYEV with the code ISQKE, and leave the
// state at 0x30da82. Then 10:00:00.00 gives bits 8 to 23 of the state and the low eight
// (0x82) stay: 0xd4e182, whose draws .6465 .7043 .7106 .0903 .9430, .8474 .4338 .7129 .9482
// .4619 start the next mission at (6469.778, 4204.285), 17765 m, course 32, for YEREVAN with
// WLSYM, and leave 0x763e54.
TEST(StartMission, DrawsPositionAltitudeCourseTargetAndCodeInThatOrder) {
    TestDevice device("", 4529678);  // 12:34:56.78
    Console console(device);
    MissionState s;
    load_world(console, s.world);
    start_mission(console, s);
    expect_started(s, {6077.92138671875f, 3791.09912109375f, 22896, 162, 3, "ISQKE"});
    EXPECT_EQ(console.generator().state(), 0x30da82u);  // ten draws and no more
    const std::string& screen = device.transcript();
    EXPECT_NE(screen.find("YOUR PRIMARY TARGET IS KIYEV.\n"), std::string::npos);
    EXPECT_NE(screen.find("YOUR FAIL SAFE CODE IS ISQKE.\n"), std::string::npos);

    // Go again: everything is set afresh, the generator reseeded from the clock.
    for (int i = 1; i <= target_count; ++i) s.mission.site_status[i] = SiteStatus::announced;
    for (int i = 11; i <= site_count; ++i) s.mission.site_status[i] = SiteStatus::destroyed;
    for (int i = 1; i <= threat_slot_count; ++i) s.threats[i].designation = 7;
    s.mission.command_end_time = 2990;
    s.bomber.bomb_state = BombState::released;
    s.bomber.crew_fate = CrewFate::dead;
    s.mission.destroyed_target = 5;
    s.bomber.speed = 1000;
    s.bomber.phoenix_left = 0;
    s.mission.time = 3000;
    s.bomber.fuel = 12;
    s.bomber.ecm_factor = 0.5f;
    s.bomber.detection_factor = 3;
    s.bomber.climb_rate = 150;
    device.set_clock(3600000);  // 10:00:00.00
    const std::size_t before = device.transcript().size();
    start_mission(console, s);
    expect_started(s, {6469.77783203125f, 4204.28515625f, 17765, 32, 10, "WLSYM"});
    EXPECT_EQ(console.generator().state(), 0x763e54u);
    EXPECT_EQ(device.clears(), 1);
    EXPECT_EQ(device.transcript().substr(before, 34), "\nYOU ARE FLYING A X7 BOMBER OUT OF");
}

}  // namespace
}  // namespace x7::test
