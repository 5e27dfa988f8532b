// The four endings of a mission, the summary and the question to go again, and the report of
// what the mission came to.
#include "game/mission_end.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "game/mission_report.hpp"
#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

// Checks the end of a mission on the scripted test device, by comparing whole screens and returned
// values. The ending cases prepare a mission, queue the reply and call end_mission; the question
// is then put through mission_summary alone, and the report is read straight from the state with
// no console. The cases share this text, the summary's opening when no complex is destroyed and no
// city was bombed.
const char* const no_complex = "MISSION SUMMARY:\nDEFENSE COMPLEXES DESTROYED:\n   NONE\n";

TEST(MissionEnd, EndingsAndSummaries) {
    // One ending: setup changes a fresh mission, answer is typed without its Enter, and crew_fate
    // is the fate expected afterwards, not the one setup gives.
    struct Row {
        const char* what;
        Outcome ending;
        std::function<void(TestMission&)> setup;
        const char* answer;
        std::string screen;
        CrewFate crew_fate;
    };
    const Row rows[] = {
        {"landing after a bombed primary, crew exposed", Outcome::returned_home,
         [](TestMission& m) {
             m.s.bomber.crew_fate = CrewFate::exposed;
             m.s.mission.destroyed_target = 5;
             m.s.mission.site_status[11] = SiteStatus::destroyed;  // DUBOVKA
             m.s.mission.site_status[19] = SiteStatus::destroyed;  // PINSK
             // PODOL'SK must stay off the list below: a complex that was only announced does not
             // count as destroyed.
             m.s.mission.site_status[20] = SiteStatus::announced;  // announced only
         },
         "N",
         "X7 LANDS AT THULE AFB.\n"
         "MISSION COMPLETE.\n"
         "MISSION SUMMARY:\n"
         "PRIMARY TARGET, MOSKVA DESTROYED.\n"
         "DEFENSE COMPLEXES DESTROYED:\n"
         "   DUBOVKA\n"
         "   PINSK\n"
         "CREW WILL DIE FROM RADIATION EXPOSURE.\n"
         "GO AGAIN (Y/N)? N\n",
         CrewFate::exposed},
        {"empty tanks", Outcome::out_of_fuel, [](TestMission&) {}, "",
         "X7 RUNS OUT OF FUEL.\n"
         "X7 CRASHES IN TO  HILLSIDE.\n" +
             std::string(no_complex) +
             "CREW DEAD.\n"
             "GO AGAIN (Y/N)? \n",
         CrewFate::dead},
        {"crash after an exposure", Outcome::crashed,
         [](TestMission& m) { m.s.bomber.crew_fate = CrewFate::exposed; }, "N",
         "X7 CRASHES IN TO  HILLSIDE.\n" + std::string(no_complex) +
             "CREW DEAD.\n"
             "GO AGAIN (Y/N)? N\n",
         CrewFate::dead},
        {"destroyed after an exposure", Outcome::destroyed,
         [](TestMission& m) { m.s.bomber.crew_fate = CrewFate::exposed; }, "N",
         "X7 DESTROYED.\n" + std::string(no_complex) +
             "CREW DEAD.\n"
             "GO AGAIN (Y/N)? N\n",
         CrewFate::dead},
        {"landing after a bombed alternate, crew unharmed", Outcome::returned_home,
         [](TestMission& m) {
             // The primary target is still MOSKVA (5), so KIYEV (3) has to be reported as the
             // secondary one.
             m.s.mission.destroyed_target = 3;
             // 30 is the last site index, so a listing that stopped one short would print NONE
             // here.
             m.s.mission.site_status[30] = SiteStatus::destroyed;
         },
         "N",
         "X7 LANDS AT THULE AFB.\n"
         "MISSION COMPLETE.\n"
         "MISSION SUMMARY:\n"
         "SECONDARY TARGET, KIYEV DESTROYED.\n"
         "DEFENSE COMPLEXES DESTROYED:\n"
         "   YARAN'SK\n"
         "GO AGAIN (Y/N)? N\n",
         CrewFate::unharmed},
        {"range home equal to the fuel left", Outcome::returned_home,
         [](TestMission& m) {
             // From the base at 0,0 the range is sqrt(3000² + 4000²) = 5000. With 5000 of fuel the
             // tanker still comes; the next case, with 5001, lands without it.
             m.place_bomber(3000, 4000);  // 5000 km from home
             m.s.bomber.fuel = 5000;
         },
         "N",
         "X7 REFUELS FROM TANKER AIRCRAFT.\n"
         "X7 LANDS AT THULE AFB.\n"
         "MISSION COMPLETE.\n" +
             std::string(no_complex) + "GO AGAIN (Y/N)? N\n",
         CrewFate::unharmed},
        {"fuel left greater than the range home", Outcome::returned_home,
         [](TestMission& m) {
             m.place_bomber(3000, 4000);
             m.s.bomber.fuel = 5001;
         },
         "N",
         "X7 LANDS AT THULE AFB.\n"
         "MISSION COMPLETE.\n" +
             std::string(no_complex) + "GO AGAIN (Y/N)? N\n",
         CrewFate::unharmed},
    };
    for (const Row& row : rows) {
        TestMission m;
        row.setup(m);
        // Read after setup, so that the last check compares with the fuel this case set, such as
        // 5000.
        const float fuel = m.s.bomber.fuel;
        const std::size_t pauses = m.device.pauses().size();
        // The added Enter completes the entry; the empty answer thus becomes a bare Enter, which
        // counts as no.
        m.device.add_keys(std::string(row.answer) + "\n");
        EXPECT_EQ(end_mission(m.console, m.s, row.ending), Answer::no) << row.what;
        EXPECT_EQ(m.output(), row.screen) << row.what;
        // The tanker's line is followed by a short pause, and nothing else pauses.
        const bool refuelled = m.output().find("X7 REFUELS") != std::string::npos;
        EXPECT_EQ(m.device.pauses().size(), pauses + (refuelled ? 1 : 0)) << row.what;
        EXPECT_EQ(m.s.bomber.crew_fate, row.crew_fate) << row.what;
        EXPECT_EQ(m.s.bomber.fuel, fuel) << row.what;  // the landing does not refuel
    }
}

// Case and surrounding blanks do not matter, but "yes" is a no. A comma splits the entry in two,
// so the question is asked again and the second entry decides. Input that ends before Enter gives
// none, which callers can tell from a no, and the unfinished Y is not shown.
TEST(MissionSummary, OnlyExactlyYGoesAgainAndNoEntryIsNoAnswer) {
    struct Row {
        const char* keys;
        Answer again;
        const char* shown;
    };
    const Row rows[] = {
        {"y\n", Answer::yes, "GO AGAIN (Y/N)? y\n"},
        {"Y\n", Answer::yes, "GO AGAIN (Y/N)? Y\n"},
        {" Y \n", Answer::yes, "GO AGAIN (Y/N)?  Y \n"},
        {"yes\n", Answer::no, "GO AGAIN (Y/N)? yes\n"},
        {"N\n", Answer::no, "GO AGAIN (Y/N)? N\n"},
        {"\n", Answer::no, "GO AGAIN (Y/N)? \n"},
        {"Y,N\ny\n", Answer::yes, "GO AGAIN (Y/N)? Y,N\n\nRedo from start\nGO AGAIN (Y/N)? y\n"},
        {"Y", Answer::none, "GO AGAIN (Y/N)? "},  // the input ends inside the entry
    };
    for (const Row& row : rows) {
        TestMission m;
        // The keys go in as they stand, because the last row depends on having no line end.
        m.device.add_keys(row.keys);
        EXPECT_EQ(mission_summary(m.console, m.s.world, m.s.bomber, m.s.mission), row.again)
            << row.keys;
        // No ending has run and the crew is unharmed, so no line about the crew comes between the
        // list and the question.
        EXPECT_EQ(m.output(), std::string(no_complex) + row.shown) << row.keys;
    }
}

// What a mission came to, for the record of missions: the primary target, the city bombed,
// the time, and the complexes destroyed, the first and the last among them.
TEST(MissionReport, WhatTheMissionCameTo) {
    TestMission m;  // MOSKVA the primary target
    // A float holds 4512.5 exactly, so the report's time can be compared for equality.
    m.s.mission.time = 4512.5f;
    m.s.mission.destroyed_target = 3;  // KIYEV
    // 11 and 30 are the two ends of the complexes' index range; 21, merely announced, must leave
    // the count at 3.
    for (const int site : {11, 20, 30}) m.s.mission.site_status[site] = SiteStatus::destroyed;
    m.s.mission.site_status[21] = SiteStatus::announced;
    const MissionReport report = report_mission(m.s, Outcome::returned_home);
    EXPECT_EQ(report.ending, Outcome::returned_home);
    EXPECT_EQ(report.target, "MOSKVA");
    EXPECT_EQ(report.destroyed, "KIYEV");
    EXPECT_EQ(report.mission_time, 4512.5f);
    EXPECT_EQ(report.complexes_destroyed, 3);

    TestMission n;
    const MissionReport nothing = report_mission(n.s, Outcome::crashed);
    EXPECT_EQ(nothing.ending, Outcome::crashed);
    // destroyed_target is 0 when no city was bombed. Index 0 of the site table is THULE AFB, so
    // the report must give an empty name here and not look one up.
    EXPECT_EQ(nothing.destroyed, "");
    EXPECT_EQ(nothing.mission_time, 0);
    EXPECT_EQ(nothing.complexes_destroyed, 0);
}

}  // namespace
}  // namespace x7::test
