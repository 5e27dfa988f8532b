// The time advance: how a step's end is chosen, how the bomber climbs, turns, moves and
// burns fuel, and when an advance ends.
#include "sim/advance.hpp"

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

TEST(FlightIntegration, TurnsAlongTheShorterArc) {
    struct Row {
        float course, ordered, dt, after;
    };
    const Row rows[] = {
        {350, 10, 1, 360},   // across north; exactly 360 stays
        {360, 10, 1, 10},    // then beyond 360 wraps
        {350, 10, 3, 10},    // within one step's turn: the order exactly
        {10, 370, 1, 370},   // d = -360: no arc at all, the order is taken as it stands
        {370, 370, 1, 370},  // and held
        {370, 370, 0, 10},   // a step of length 0 still wraps a course above 360
        {10, 350, 1, 0},
        {5, 350, 1, 355},  // below 0 wraps
        {100, 90, 0.5, 95},
        {90, 270, 1, 100},  // exactly half a circle: toward the larger value
        {200, 100, 4, 160},
        {0, 180.5f, 1, 350},        // just over half a circle: the other way, through north
        {0, 180.5f, 18, 180.5f},    // an arc of 179.5 that way, within the step's 180
        {0, 179.5f, 18, 179.5f},    // just under: an arc of 179.5, within the step's 180
        {350.5f, 1, 1, 0.5f},       // 360.5 is beyond 360: it wraps
        {355, 5, 1.0625f, 5},       // an arc of 10 across north, within the step's 10.625
        {355, 5, 0.9375f, 4.375f},  // and beyond the step's 9.375
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.bomber.speed = 0;
        m.s.bomber.course = row.course;
        m.s.bomber.ordered_course = row.ordered;
        m.s.mission.time = 100;
        const float length = integrate_flight(m.s.bomber, m.s.mission, 100 + row.dt);
        EXPECT_EQ(m.s.bomber.course, row.after) << row.course << " toward " << row.ordered;
        EXPECT_EQ(m.s.bomber.ordered_course, row.ordered);
        EXPECT_EQ(length, row.dt);
        EXPECT_EQ(m.s.mission.time, 100 + row.dt);
    }
}

TEST(FlightIntegration, ClimbsMovesAndBurnsWholeKilometres) {
    struct Row {
        float altitude, ordered, speed, course, dt;
        float after_altitude, east, north, fuel_burned;
    };
    const Row rows[] = {
        {1000, 25000, 4500, 0, 30, 4000, 0, 37.5f, 37},
        {25000, 100, 4500, 0, 30, 22000, 0, 37.5f, 37},
        {5000, 4950, 4500, 0, 30, 4950, 0, 37.5f, 37},  // within one step: exactly the order
        {5000, 5000, 100, 0, 30, 5000, 0, 100.0f * 30 / 3600, 0},  // moves, burns nothing
        {5000, 5000, 3600, 90, 10, 5000, 10, 0, 10},
        {5000, 5000, 3600, 180, 10, 5000, 0, -10, 10},
        {5000, 5000, 0, 90, 100, 5000, 0, 0, 0},
        // 3599.4 km flown an hour's fraction: just under a whole kilometre, nothing burned.
        {5000, 5000, 1199.8f, 0, 3, 5000, 0, 1199.8f * 3 / 3600, 0},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.place_bomber(6000, 4000);
        m.s.bomber.altitude = row.altitude;
        m.s.bomber.ordered_altitude = row.ordered;
        m.s.bomber.speed = row.speed;
        m.s.bomber.course = m.s.bomber.ordered_course = row.course;
        m.s.bomber.fuel = 1000;
        integrate_flight(m.s.bomber, m.s.mission, row.dt);
        SCOPED_TRACE(testing::Message() << "speed " << row.speed << " course " << row.course);
        EXPECT_EQ(m.s.bomber.altitude, row.after_altitude);
        EXPECT_NEAR(m.s.bomber.x, 6000 + row.east, 0.001);
        EXPECT_NEAR(m.s.bomber.y, 4000 - row.north, 0.001);
        EXPECT_EQ(m.s.bomber.fuel, 1000 - row.fuel_burned);
    }
}

TEST(FlightIntegration, FuelExactlyZeroFliesOnTheNextBurnEndsTheMission) {
    TestMission m;
    m.s.bomber.fuel = 12;
    m.s.mission.command_end_time = 10;  // 10 s at 4500 KPH: 12.5 km, 12 burned
    EXPECT_EQ(advance_simulation(m.console, m.s), Outcome::prompt);
    EXPECT_EQ(m.s.bomber.fuel, 0);
    m.s.bomber.speed = 100;
    m.s.mission.command_end_time = m.s.mission.time + 30;  // 0.83 km: nothing burned
    EXPECT_EQ(advance_simulation(m.console, m.s), Outcome::prompt);
    EXPECT_EQ(m.s.bomber.fuel, 0);
    m.s.mission.command_end_time = m.s.mission.time + 40;  // 1.1 km
    EXPECT_EQ(advance_simulation(m.console, m.s), Outcome::out_of_fuel);
    EXPECT_EQ(m.s.bomber.fuel, -1);
    EXPECT_EQ(m.output(), "");
}

TEST(ChooseNextTime, FreeStepsAreCutForThreatsAndTheAutopilot) {
    constexpr float none = -1;
    struct Row {
        const char* what;
        float due1, due2, autopilot_end;
        std::uint32_t draw;
        float next;
        bool stop;
    };
    const std::uint32_t at_300 = last_draw;
    const std::uint32_t at_20 = draw_at(20.5 / 301);
    const Row rows[] = {
        {"random end 300 s ahead", none, none, 0, at_300, 400, false},
        {"random end 0 s ahead", none, none, 0, 0, 100, false},
        {"random end 20 s ahead", none, none, 0, at_20, 120, false},
        {"10 s before an intercept at 150", 150, none, 0, at_300, 140, false},
        {"the earlier random end", 150, none, 0, at_20, 120, false},
        {"an intercept at 105: 95 lies behind", 105, none, 0, at_300, 105, false},
        {"the earliest of two threats", 200, 150, 0, at_300, 140, false},
        {"the earliest of two threats, other order", 150, 103, 0, at_300, 103, false},
        {"autopilot end", none, none, 120, at_300, 120, true},
        {"autopilot end before the warning", 150, none, 120, at_300, 120, true},
        {"warning exactly at the autopilot end", 150, none, 140, at_300, 140, true},
        {"random end before the autopilot end", none, none, 150, at_20, 120, false},
        {"autopilot end already passed", none, none, 100, at_300, 400, false},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.mission.time = 100;
        m.s.mission.command_end_time = 20;  // long past: a free step
        m.s.mission.autopilot_end_time = row.autopilot_end;
        if (row.due1 != none) m.set_slot(1, 3, row.due1 - 100);
        if (row.due2 != none) m.set_slot(2, 25, row.due2 - 100);
        m.draw_next(row.draw);
        const StepEnd end = choose_next_time(m.console, m.s.mission, m.s.threats);
        EXPECT_EQ(end.time, row.next) << row.what;
        EXPECT_EQ(end.stop, row.stop) << row.what;
    }
}

TEST(ChooseNextTime, ACommandStepIsNeverCut) {
    TestMission m;
    m.s.mission.time = 100;
    m.s.mission.command_end_time = 130;
    m.s.mission.autopilot_end_time = 110;
    m.set_slot(4, 3, 5);
    const std::uint32_t state = m.generator().state();
    const StepEnd end = choose_next_time(m.console, m.s.mission, m.s.threats);
    EXPECT_EQ(end.time, 130);
    EXPECT_TRUE(end.stop);
    EXPECT_EQ(m.generator().state(), state);  // no draw
}

// A city that comes into bomb range stops a free advance at its notice.
TEST(Advance, ACityComingIntoBombRangeStopsIt) {
    TestMission m;
    m.place_near(5, 0, -260);  // 260 km north of MOSKVA, flying south
    m.s.bomber.course = m.s.bomber.ordered_course = 180;
    m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;  // no launch
    m.s.bomber.phoenix_left = 0;                            // no complex's notice
    EXPECT_EQ(advance_simulation(m.console, m.s), Outcome::prompt);
    EXPECT_EQ(m.output(), "MOSKVA IN BOMB RANGE.\n");
}

TEST(Advance, AFreeAdvanceWithNothingToStopItEndsAfterTenThousandSteps) {
    TestMission m;
    m.s.bomber.speed = 0;  // parked far from every site: no event can come
    const std::uint32_t start = m.generator().state();
    EXPECT_EQ(advance_simulation(m.console, m.s), Outcome::prompt);
    RandomGenerator g;
    g.set_state(start);
    for (int i = 0; i < 10000; ++i) g.random_unit();  // one draw a free step, nothing else
    EXPECT_EQ(m.generator().state(), g.state());
    EXPECT_GT(m.s.mission.time, 0);
    EXPECT_EQ(m.output(), "");
}

}  // namespace
}  // namespace x7::test
