// Evasive action and ECM: the jinks, the chance of every threat to lose the bomber, the
// wear of the ECM equipment.
#include "commands/evasion.hpp"

#include <cstdint>

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

struct Chance {
    int slot;  // 1 .. 10
    int designation;
    float due_in;
    float ecm_factor;
    double p;
};

const char* const sam_3 = "SAM- 3 INTERCEPTS IN ";
const char* const mig_25 = "MIG- 25 INTERCEPTS IN ";

// Knows just the two designations these tests use, 3 and 25; another number would print under one
// of their names. Seconds are cut to a whole number.
std::string contact(int designation, float due_in) {
    return std::string(designation > 10 ? mig_25 : sam_3) +
           std::to_string(static_cast<int>(due_in)) + " SECONDS.\n";
}

// p = 10 / t for a SAM, 8 / t for a MIG, at most 0.95; a draw not above p shakes it off.
// The draw comes after the four of the jinks.
TEST(EvasiveAction, ChanceToLoseEachThreat) {
    const Chance chances[] = {
        {6, 3, 20, 0, 0.5},  {1, 25, 20, 0, 0.4},  {10, 3, 10, 0, 0.95f}, {6, 3, 5, 0, 0.95f},
        {6, 3, 100, 0, 0.1}, {6, 25, 8, 0, 0.95f}, {6, 25, 80, 0, 0.1},
    };
    for (const Chance& c : chances) {
        for (const bool loses : {true, false}) {
            TestMission m;
            m.set_slot(c.slot, c.designation, c.due_in);
            m.draw_next(draw_at(c.p) + (loses ? 0 : 1), 5);
            m.turn("EV\n");
            SCOPED_TRACE(testing::Message() << c.designation << " due in " << c.due_in
                                            << (loses ? " loses" : " keeps"));
            const std::string head = turn_head("EV", contact(c.designation, c.due_in));
            if (loses) {
                EXPECT_EQ(m.output(), head + (c.designation > 10
                                                  ? "MIG- 25 LOSES TARGET  - RETURNS  TO  BASE.\n"
                                                  : "SAM- 3 LOSES TARGET.\n"));
                EXPECT_EQ(m.s.threats[c.slot].designation, 0);
            } else {
                EXPECT_EQ(m.output().substr(0, head.size()), head);
                EXPECT_EQ(m.output().find("LOSES TARGET"), std::string::npos);
            }
        }
    }
}

// p = (5 / t + 0.5) x ecm_factor, at most 0.97; the draw is the first of the command.
TEST(Ecm, ChanceToJamEachThreat) {
    const Chance chances[] = {
        {6, 3, 10, 1.75f, 0.97f},  // 1.75, capped
        {1, 3, 100, 1.75f, 0.9625}, {10, 25, 100, 1.75f, 0.9625},
        {6, 3, 50, 1.0f, 0.6},      {6, 25, 5, 0.25f, 0.375},
    };
    for (const Chance& c : chances) {
        for (const bool jammed : {true, false}) {
            TestMission m;
            m.s.bomber.ecm_factor = c.ecm_factor;
            m.set_slot(c.slot, c.designation, c.due_in);
            m.draw_next(draw_at(c.p) + (jammed ? 0 : 1));
            m.turn("EC\n");
            SCOPED_TRACE(testing::Message()
                         << c.designation << " due in " << c.due_in << " factor " << c.ecm_factor
                         << (jammed ? " jammed" : " not jammed"));
            const std::string head = turn_head("EC", contact(c.designation, c.due_in));
            if (jammed) {
                EXPECT_EQ(m.output(),
                          head + (c.designation > 10 ? "MIG- 25 LOSES TARGET - RETURNS  TO  BASE.\n"
                                                     : "SAM- 3  SELF DESTRUCTS.\n"));
                EXPECT_EQ(m.s.threats[c.slot].designation, 0);
            } else {
                EXPECT_EQ(m.output().substr(0, head.size()), head);
                EXPECT_EQ(m.output().find("SELF DESTRUCTS"), std::string::npos);
                EXPECT_EQ(m.output().find("LOSES TARGET"), std::string::npos);
            }
        }
    }
}

TEST(Ecm, EverySlotHasItsOwnDraw) {
    TestMission m;
    m.set_slot(2, 3, 100);
    m.set_slot(7, 25, 100);
    m.find_draws(
        [](RandomGenerator& g) { return g.random_unit() > 0.9625f && g.random_unit() <= 0.9625f; });
    m.turn("EC\n");
    EXPECT_EQ(m.output(), turn_head("EC", contact(3, 100) + contact(25, 100)) +
                              "MIG- 25 LOSES TARGET - RETURNS  TO  BASE.\n");
    EXPECT_EQ(m.s.threats[2].designation, 3);
    EXPECT_EQ(m.s.threats[7].designation, 0);
}

TEST(Ecm, WearsDownWithEveryUse) {
    TestMission m;
    m.draw_next(0);  // the smallest wear factor, 0.7
    m.turn("EC\n");
    EXPECT_FLOAT_EQ(m.s.bomber.ecm_factor, 1.225f);
    EXPECT_EQ(m.output(), turn_head("EC"));

    TestMission n;
    n.draw_next(last_draw);  // a factor of 0.99999998: 1.75 again once stored as a single
    n.turn("EC\n");
    EXPECT_EQ(n.s.bomber.ecm_factor, 1.75f);

    TestMission o;
    for (int i = 0; i < 3; ++i) o.turn("EC\n");
    EXPECT_GE(o.s.bomber.ecm_factor, 1.75f * 0.343f);
    EXPECT_LE(o.s.bomber.ecm_factor, 1.75f);
}

// The jinks: a change of floor(u1 x 300) + 200 m, down when u2 < 0.5; then a turn of
// floor(u3 x 60) + 60 degrees, subtracted when u4 > 0.5. Each row starts the generator at a
// state whose four draws, worked out with the congruence, are in its comment.
TEST(EvasiveAction, AltitudeAndCourseJinks) {
    struct Row {
        float altitude, course;
        std::uint32_t state;
        float altitude_after, course_after;
    };
    const Row rows[] = {
        // .0000 .0938 .0045 .3837: 200 m down, 60 degrees added; exactly 0 m flies on
        {200, 90, 0xc82343, 0, 150},
        {499, 90, 0x40deb9, 0, 150},  // .9967 .2443 .0065 .3922: 499 m down, 60 added
        // .6667 .8335 .0038 .4179: 400 m up, 60 added; nothing clamps the altitude
        {24900, 90, 0x631936, 25300, 150},
        {10000, 300, 0x3c3bf0, 10250, 40},        // .1667 .8249 .6808 .0590: 250 m up, 100 added
        {10000, 30, 0xf2b148, 10250, 290},        // .1667 .9103 .6681 .8661: 250 m up, 100 taken
        {10000, 260, 0x3c3bf0, 10250, 360},       // 100 added: exactly 360 stays
        {10000, 300, 0xfddba8, 10250, 1},         // .1667 .5177 .0237 .2661: 61 added, 361 wraps
        {10000, 59.5f, 0x8a8a3b, 10250, 359.5f},  // .1667 .7593 .0114 .8527: 60 taken
        {10000, 60, 0x8a8a3b, 10250, 0},
        {10000, 90, 0x1c2ad6, 10291, 15},  // .3045 .5 .2641 .8576: a draw of .5 climbs
        {10000, 90, 0x7a787c, 9537, 168},  // .8795 .1100 .3045 .5: and a draw of .5 adds
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.bomber.altitude = row.altitude;
        m.s.bomber.ordered_altitude = 5000;
        m.s.bomber.course = row.course;
        m.s.bomber.ordered_course = 180;
        m.set_state(row.state);
        EXPECT_EQ(m.turn("EV\n"), Outcome::prompt);
        SCOPED_TRACE(testing::Message() << row.altitude << " m, course " << row.course);
        EXPECT_EQ(m.s.bomber.altitude, row.altitude_after);
        EXPECT_EQ(m.s.bomber.ordered_altitude, row.altitude_after);
        EXPECT_EQ(m.s.bomber.course, row.course_after);
        EXPECT_EQ(m.s.bomber.ordered_course, row.course_after);
        EXPECT_EQ(m.output(), turn_head("EV"));
    }
}

TEST(EvasiveAction, IntoTheGroundWithoutTimeCostOrThreatTests) {
    TestMission m;
    m.s.bomber.altitude = m.s.bomber.ordered_altitude = 150;
    m.set_slot(1, 3, 100);
    m.s.mission.time = 42;
    m.s.mission.command_end_time = 7;
    m.set_state(0xc82343);  // draws 0xfa and 0x1803d5 (.0938): 200 m down, to -50 m
    EXPECT_EQ(m.turn("EV\n"), Outcome::crashed);
    EXPECT_EQ(m.generator().state(), 0x1803d5u);  // the two altitude draws only
    EXPECT_EQ(m.s.bomber.altitude, -50);
    EXPECT_EQ(m.s.mission.time, 42);
    EXPECT_EQ(m.s.mission.command_end_time, 7);  // no time cost charged
    EXPECT_EQ(m.s.threats[1].designation, 3);
}

}  // namespace
}  // namespace x7::test
