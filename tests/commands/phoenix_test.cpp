// The Phoenix missile: at the threat due soonest or at a complex within 200 km.
#include "commands/phoenix.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

// Indices into the site table, as place_near and site_status take them. 10 and 11 stand on either
// side of the border between target cities and complexes; Sarpa and Syktyvkar begin with S, which
// by itself names a threat.
constexpr int yerevan = 10, dubovka = 11, sarpa = 23, syktyvkar = 24, ukhta = 27;
const char* const asked = "PHOENIX MISSILE ARMED. TARGET? ";

// After the shot no bomb-range notice and no launch: the screen holds the shot and the
// warnings of what is still in flight.
void quiet_sky(TestMission& m) {
    // Both altitudes are set, so that no ordered climb is left to lift the bomber off 0 during the
    // turn.
    m.s.bomber.bomb_state = BombState::released;
    m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;
}

TEST(Phoenix, TargetsAndOutcomes) {
    struct Row {
        const char* what;
        // An empty function leaves the mission as quiet_sky made it; the loop tests for that
        // first, since calling an empty std::function throws.
        std::function<void(TestMission&)> setup;
        const char* entry;  // nullptr: nothing is asked
        std::string screen;
        // Missiles left after the turn. A mission starts with 6: an invalid target or one out of
        // range costs none, while a miss costs one just as a hit does.
        int phoenix_left;
        const char* contacts = "";  // listed before the prompt
    };
    // The inner lambda copies site and south because it runs after this call has returned. A
    // negative south puts the bomber north of the site.
    const auto on = [](int site, double south = 0) {
        return [=](TestMission& m) { m.place_near(site, 0, south); };
    };
    // The row with a MIG due in 11 s expects both a miss and a range warning: the shot is judged
    // at 11 s, but the command then takes 3 to 7 s, so 4 to 8 s remain when the warnings are
    // printed.
    const Row rows[] = {
        {"no missile left", [](TestMission& m) { m.s.bomber.phoenix_left = 0; }, nullptr,
         "NO MORE MISSILES!\n", 0},
        {"no target", {}, "N", "INVALID TARGET.\n", 6},
        {"no target, lower case", {}, "n", "INVALID TARGET.\n", 6},
        {"one letter", {}, "X", "INVALID TARGET.\n", 6},
        {"empty", {}, "", "INVALID TARGET.\n", 6},
        {"no site", {}, "XX", "INVALID TARGET.\n", 6},
        {"the home base", {}, "THULE", "INVALID TARGET.\n", 6},
        {"a target city", {}, "MO", "INVALID TARGET.\n", 6},
        {"the last city, within reach", on(yerevan), "YE", "INVALID TARGET.\n", 6},
        {"the first complex", on(dubovka), "DU",
         "PHOENIX AWAY!\nDUBOVKA DEFENSE COMPLEX DESTROYED.\n", 5},
        {"a complex far away", {}, "PECHENGA", "PECHENGA OUT OF RANGE.\n", 6},
        {"a complex 200.1 km away", on(ukhta, -200.1), "UK", "UKHTA OUT OF RANGE.\n", 6},
        {"a complex exactly 200 km away", on(ukhta, -200), "UK",
         "PHOENIX AWAY!\nUKHTA DEFENSE COMPLEX DESTROYED.\n", 5},
        {"a complex already destroyed",
         [](TestMission& m) {
             // 150 km is within reach, so only the status differs from an ordinary hit; the
             // missile is spent and the text is the same.
             m.place_near(ukhta, 0, -150);
             m.s.mission.site_status[ukhta] = SiteStatus::destroyed;
         },
         "UKHTA", "PHOENIX AWAY!\nUKHTA DEFENSE COMPLEX DESTROYED.\n", 5},
        {"SAR names SARPA", on(sarpa), "SAR", "PHOENIX AWAY!\nSARPA DEFENSE COMPLEX DESTROYED.\n",
         5},
        {"SARPA", on(sarpa), "SARPA", "PHOENIX AWAY!\nSARPA DEFENSE COMPLEX DESTROYED.\n", 5},
        {"SYK names SYKTYVKAR", on(syktyvkar), "SYK",
         "PHOENIX AWAY!\nSYKTYVKAR DEFENSE COMPLEX DESTROYED.\n", 5},
        {"nothing in flight", {}, "M", "PHOENIX AWAY!\nMISSED!\n", 5},
        {"a MIG due in 11 s", [](TestMission& m) { m.set_slot(4, 25, 11); }, "M",
         "PHOENIX AWAY!\nMISSED!\nMIG- 25 IN PHOENIX RANGE.\n", 5,
         "MIG- 25 INTERCEPTS IN 11 SECONDS.\n"},
        {"a MIG due in 10 s", [](TestMission& m) { m.set_slot(4, 25, 10); }, "MIG",
         "PHOENIX AWAY!\nMIG- 25 DESTROYED!\n", 5, "MIG- 25 INTERCEPTS IN 10 SECONDS.\n"},
        {"a SAM due in 9 s, draw 0.6",
         [](TestMission& m) {
             // The designation tells the kind: 4 is listed as a SAM, 25 as a MIG. At 9 s the SAM
             // is within reach, so the draw alone decides.
             m.set_slot(4, 4, 9);
             m.draw_next(draw_at(0.6f));
         },
         "SAM", "PHOENIX AWAY!\nSAM- 4 DESTROYED!\n", 5, "SAM- 4 INTERCEPTS IN 9 SECONDS.\n"},
        {"a SAM due in 9 s, draw just above 0.6",
         [](TestMission& m) {
             m.set_slot(4, 4, 9);
             // One step above the draw that still hits, which pins 0.6 as the last hit.
             m.draw_next(draw_at(0.6f) + 1);
         },
         "SAM", "PHOENIX AWAY!\nMISSED!\nSAM- 4 IN PHOENIX RANGE.\n", 5,
         "SAM- 4 INTERCEPTS IN 9 SECONDS.\n"},
        {"S takes the MIG due first, with no draw",
         [](TestMission& m) {
             m.set_slot(3, 25, 8);
             m.set_slot(7, 4, 9);
             m.draw_next(last_draw);  // would miss a SAM
         },
         "S", "PHOENIX AWAY!\nMIG- 25 DESTROYED!\nSAM- 4 IN PHOENIX RANGE.\n", 5,
         "MIG- 25 INTERCEPTS IN 8 SECONDS.\nSAM- 4 INTERCEPTS IN 9 SECONDS.\n"},
        {"the last slot", [](TestMission& m) { m.set_slot(10, 25, 5); }, "M",
         "PHOENIX AWAY!\nMIG- 25 DESTROYED!\n", 5, "MIG- 25 INTERCEPTS IN 5 SECONDS.\n"},
        {"equal times: the higher slot",
         [](TestMission& m) {
             // A search up the slots that kept the first of two equal times would take the MIG- 21
             // and fail here.
             m.set_slot(2, 21, 9);
             m.set_slot(6, 29, 9);
         },
         "M", "PHOENIX AWAY!\nMIG- 29 DESTROYED!\nMIG- 21 IN PHOENIX RANGE.\n", 5,
         "MIG- 21 INTERCEPTS IN 9 SECONDS.\nMIG- 29 INTERCEPTS IN 9 SECONDS.\n"},
    };
    for (const Row& row : rows) {
        TestMission m;
        quiet_sky(m);
        if (row.setup) row.setup(m);
        // Without an entry no key follows the command, so a question asked by mistake would find
        // the input at its end.
        const std::string keys = row.entry ? std::string(row.entry) + "\n" : "";
        m.turn("PH\n" + keys);
        const std::string prompt = row.entry ? asked + keys : "";
        EXPECT_EQ(m.output(), turn_head("PH", row.contacts) + prompt + row.screen) << row.what;
        EXPECT_EQ(m.s.bomber.phoenix_left, row.phoenix_left) << row.what;
    }
}

TEST(Phoenix, EveryWordForAThreatAttacksTheOneDueSoonest) {
    // MIGRATE and samara show that letters after the matching start are ignored, as is case; SAR
    // in the table above still names a complex.
    for (const char* entry : {"M", "m", "mig", "migs", "MIGRATE", "S", "s", "SAM", "samara"}) {
        TestMission m;
        quiet_sky(m);
        // Slot order and time order disagree on purpose: the contacts are listed by slot, but the
        // shot must go to slot 5.
        m.set_slot(1, 27, 9);
        m.set_slot(5, 23, 5);
        m.turn("PH\n" + std::string(entry) + "\n");
        EXPECT_EQ(m.output(),
                  turn_head("PH",
                            "MIG- 27 INTERCEPTS IN 9 SECONDS.\n"
                            "MIG- 23 INTERCEPTS IN 5 SECONDS.\n") +
                      asked + entry +
                      "\nPHOENIX AWAY!\nMIG- 23 DESTROYED!\nMIG- 27 IN PHOENIX RANGE.\n")
            << entry;
        // A designation of 0 marks the slot as empty. The time beside it is stale, so it means
        // nothing without a look at the designation.
        EXPECT_EQ(m.s.threats[5].designation, 0) << entry;
        EXPECT_EQ(m.s.threats[5].intercept_time, 5) << entry;  // left as it was
        EXPECT_EQ(m.s.threats[1].designation, 27) << entry;
    }
}

// The time to go is the difference as evaluated: 10.1000004 - 0.1000000015 is 10.00000038 s,
// more than 10, although it prints (rounded to a single) as 10.
TEST(Phoenix, ATimeToGoJustOverTenSecondsIsOutOfReach) {
    TestMission m;
    quiet_sky(m);
    m.s.mission.time = 0.1f;
    // The sum is formed in double and rounded once to float, which gives the 10.1000004 the test
    // depends on.
    m.s.threats[4] = {25, static_cast<float>(double(0.1f) + 10)};  // launched at 0.1 s
    // Guards the premise: had the rounding gone down, the miss below would prove nothing. The
    // casts keep the subtraction itself from rounding to 10.
    ASSERT_GT(double(m.s.threats[4].intercept_time) - double(m.s.mission.time), 10.0);
    m.turn("PH\nM\n");
    EXPECT_EQ(m.output(), turn_head("PH", "MIG- 25 INTERCEPTS IN 10 SECONDS.\n") + asked +
                              "M\nPHOENIX AWAY!\nMISSED!\nMIG- 25 IN PHOENIX RANGE.\n");
    EXPECT_EQ(m.s.threats[4].designation, 25);
}

TEST(Phoenix, SixMissilesThenNoMore) {
    TestMission m;
    quiet_sky(m);
    // A standing bomber stays over Ukhta through all the turns, so the range never refuses a shot.
    m.s.bomber.speed = 0;
    m.place_near(ukhta, 0, 0);
    // The first shot destroys the complex; the other five hit it again and must still be counted.
    for (int shot = 1; shot <= 6; ++shot) {
        m.turn("PH\nUK\n");
        EXPECT_EQ(m.s.bomber.phoenix_left, 6 - shot);
    }
    EXPECT_EQ(m.s.mission.site_status[ukhta], SiteStatus::destroyed);
    m.turn("ST\n");
    EXPECT_NE(m.output().find("\n 0 PHOENIX LEFT.\n"), std::string::npos);
    // No target is typed: the count is checked before the question, and it must stay at 0 rather
    // than go below.
    m.turn("PH\n");
    EXPECT_EQ(m.output(), turn_head("PH") + "NO MORE MISSILES!\n");
    EXPECT_EQ(m.s.bomber.phoenix_left, 0);
}

}  // namespace
}  // namespace x7::test
