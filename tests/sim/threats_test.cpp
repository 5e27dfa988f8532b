// The threats in flight: the warning ten seconds ahead and the nuclear airburst with its
// five draws.
#include "sim/threats.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "sim/advance.hpp"
#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

// Puts threats into numbered slots of a test mission, runs the slot pass directly or through a
// whole time advance, and checks the screen text, the returned result and the state left behind. A
// slot with designation 0 is empty; a burst empties its slot, while a warning leaves it filled.
// Burst results depend on the random generator, so the tests either peek at the coming draws and
// compute the expected values from them, or search for a generator state whose draws give the
// wanted case. Replaying draws on a second generator from the same state then shows how many the
// pass consumed.
TEST(ThreatSlots, WarnTenSecondsAheadBurstWhenDue) {
    struct Row {
        int designation;
        float due;
        const char* screen;
        bool stop;
        bool still_in_flight;
    };
    // With the clock at 100, a threat due at 110 is exactly ten seconds off and already warns,
    // while 110.5 stays silent. One due at 100 or overdue at 90 bursts instead. The burst rows
    // expect stop, so they rely on the fixture's initial random state giving a fifth draw of at
    // least 0.15.
    const Row rows[] = {
        {3, 110, "SAM- 3 IN PHOENIX RANGE.\n", true, true},
        {25, 110, "MIG- 25 IN PHOENIX RANGE.\n", true, true},
        {3, 105, "SAM- 3 IN PHOENIX RANGE.\n", true, true},
        {3, 110.5f, "", false, true},
        {3, 100, "NUCLEAR AIRBURST!!!\n", true, false},
        {3, 90, "NUCLEAR AIRBURST!!!\n", true, false},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.mission.time = 100;
        m.s.threats[6] = {row.designation, row.due};
        const ThreatPass pass = process_threat_slots(m.console, m.s);
        EXPECT_EQ(m.output(), row.screen) << row.due;
        EXPECT_EQ(pass, row.stop ? ThreatPass::stop : ThreatPass::quiet) << row.due;
        EXPECT_EQ(m.s.threats[6].designation != 0, row.still_in_flight) << row.due;
        EXPECT_EQ(m.s.threats[6].intercept_time, row.due);  // never re-timed or cleared
    }
}

// Predicts every effect of one burst from the five draws that follow a given generator state, so
// swapping two draws in the simulation would show up as wrong values.
TEST(Airburst, FiveDrawsMagnitudeDirectionFuelSpeedDestruction) {
    for (const std::uint32_t state : {1u, 4242u, 327680u, 9999999u, 16777215u}) {
        TestMission m;
        m.set_state(state);
        // These must be read before the pass runs, because the pass moves the generator on.
        const float u1 = m.peek(1), u2 = m.peek(2), u3 = m.peek(3), u4 = m.peek(4), u5 = m.peek(5);
        m.s.bomber.altitude = 20000;
        m.s.bomber.ordered_altitude = 15000;
        m.s.bomber.fuel = 9000;
        m.s.bomber.speed = 4500;
        m.s.mission.time = 100;
        m.s.threats[2] = {25, 100};
        const ThreatPass pass = process_threat_slots(m.console, m.s);
        // The second draw gives only the sign: below 0.5 pushes up, above pushes down, and exactly
        // 0.5 leaves the altitude alone. With draws of 0.5 and 0.25 the bomber goes from 20000 to
        // 21500.
        const double direction = u2 < 0.5 ? 1 : u2 > 0.5 ? -1 : 0;
        const float altitude = static_cast<float>(20000 + std::floor(u1 * 3000.0) * direction);
        SCOPED_TRACE(testing::Message() << "state " << state);
        EXPECT_EQ(m.output(), "NUCLEAR AIRBURST!!!\n");
        EXPECT_EQ(m.s.bomber.crew_fate, CrewFate::exposed);
        EXPECT_EQ(m.s.threats[2].designation, 0);
        EXPECT_EQ(m.s.bomber.altitude, altitude);
        EXPECT_EQ(m.s.bomber.ordered_altitude, altitude);  // holds where the blast left it
        EXPECT_EQ(m.s.bomber.fuel, std::floor(u3 * 9000.0));
        // The fourth draw keeps between half and all of the speed: 0.5 gives a factor of 0.75, so
        // 4500 becomes 3375.
        EXPECT_EQ(m.s.bomber.speed, std::floor((u4 * 0.5 + 0.5) * 4500));
        EXPECT_EQ(pass, u5 < 0.15f ? ThreatPass::destroyed : ThreatPass::stop);
        RandomGenerator g;
        g.set_state(state);
        for (int i = 0; i < 5; ++i) g.random_unit();
        EXPECT_EQ(m.generator().state(), g.state());  // exactly five draws
    }
}

// A command step 10 s long with a threat due after 5 s: it bursts at the step's end.
TEST(Airburst, HowTheAdvanceEnds) {
    struct Row {
        const char* what;
        float altitude;
        double jolt_at_least, jolt_below;  // the magnitude draw times 3000
        bool down, destroyed;
        Outcome outcome;
        float altitude_after;
    };
    // Each jolt range is one wide, so rounding down leaves a single whole number of metres: 1234
    // down from 1234 lands on 0 and the flight goes on, while 1235 gives -1 and a crash. A crash
    // outranks destruction when both happen in the same burst.
    const Row rows[] = {
        {"blast to exactly 0 m", 1234, 1234, 1235, true, false, Outcome::prompt, 0},
        {"blast below the ground", 1234, 1235, 1236, true, false, Outcome::crashed, -1},
        {"blast below the ground that also destroys", 1234, 1235, 1236, true, true,
         Outcome::crashed, -1},
        {"blast that destroys", 1234, 500, 501, false, true, Outcome::destroyed, 1734},
        {"blast upward", 1234, 2999, 3000, false, false, Outcome::prompt, 4233},
    };
    for (const Row& row : rows) {
        TestMission m;
        // Ordered and actual altitude start equal, so the expected final altitude differs from the
        // start by the jolt alone.
        m.s.bomber.altitude = m.s.bomber.ordered_altitude = row.altitude;
        m.set_slot(1, 3, 5);
        m.s.mission.command_end_time = 10;
        // The predicate must take its draws in the order the burst does: size, direction, fuel,
        // speed, destruction.
        m.find_draws([&](RandomGenerator& g) {
            const double jolt = g.random_unit() * 3000.0;
            if (jolt < row.jolt_at_least || jolt >= row.jolt_below) return false;
            const float direction = g.random_unit();
            // A direction draw of exactly 0.5 is rejected for both kinds of row, since it would
            // not move the bomber.
            if (row.down ? !(direction > 0.5f) : !(direction < 0.5f)) return false;
            // The fuel and speed draws do not matter here, but must be taken to reach the fifth.
            g.random_unit();
            g.random_unit();
            return (g.random_unit() < 0.15f) == row.destroyed;
        });
        EXPECT_EQ(advance_simulation(m.console, m.s), row.outcome) << row.what;
        EXPECT_EQ(m.s.mission.time, 10) << row.what;  // the command step runs its full length
        EXPECT_EQ(m.output(), "NUCLEAR AIRBURST!!!\n") << row.what;
        EXPECT_EQ(m.s.bomber.altitude, row.altitude_after) << row.what;
    }
}

TEST(Airburst, TwoInOneStepBurstInSlotOrderUnlessTheFirstEndsTheFlight) {
    // Takes one burst's five draws and tells whether they destroy the bomber or, when it must
    // survive, push it upward without destroying it.
    const auto five = [](RandomGenerator& g, bool ends) {
        g.random_unit();
        const float direction = g.random_unit();
        g.random_unit();
        g.random_unit();
        const bool destroyed = g.random_unit() < 0.15f;
        return ends ? destroyed : (direction < 0.5f && !destroyed);
    };
    for (const bool first_ends : {false, true}) {
        TestMission m;
        m.s.mission.time = 100;
        m.s.threats[3] = {3, 100};
        // Slot 8 is due earlier than slot 3, so handling threats by due time instead of slot order
        // would fail the case where the first burst ends the flight.
        m.s.threats[8] = {25, 99};
        m.find_draws([&](RandomGenerator& g) { return five(g, first_ends) && five(g, false); });
        // Saved after the search and before the pass, as the starting point for the replay: ten
        // draws for two bursts, five when the first destroys.
        const std::uint32_t start = m.generator().state();
        const ThreatPass pass = process_threat_slots(m.console, m.s);
        RandomGenerator g;
        g.set_state(start);
        for (int i = 0; i < (first_ends ? 5 : 10); ++i) g.random_unit();
        EXPECT_EQ(m.generator().state(), g.state()) << first_ends;
        EXPECT_EQ(m.output(), first_ends ? "NUCLEAR AIRBURST!!!\n"
                                         : "NUCLEAR AIRBURST!!!\nNUCLEAR AIRBURST!!!\n");
        EXPECT_EQ(pass, first_ends ? ThreatPass::destroyed : ThreatPass::stop) << first_ends;
        EXPECT_EQ(m.s.threats[3].designation, 0);
        // After a destroying burst the later slot neither bursts nor warns, and stays.
        EXPECT_EQ(m.s.threats[8].designation, first_ends ? 25 : 0);
    }
}

}  // namespace
}  // namespace x7::test
