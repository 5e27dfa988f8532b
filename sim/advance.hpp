// The time advance: after every command, mission time passes in steps. Each step flies the
// bomber, lets the threats in flight act, lets the sites react and tests for the way home.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// A free advance that runs this many steps without a stop gives the prompt back.
constexpr int max_free_steps = 10000;

// Runs steps until one after which the prompt comes back (Outcome::prompt) or a mission
// ending.
Outcome advance_simulation(Console& console, MissionState& s);

// Where a step ends.
struct StepEnd {
    float time = 0;     // s, mission time at the end of the step
    bool stop = false;  // the step runs to a command's or the autopilot's end: the prompt
                        // comes back after it
};

// The first stage of a step: where it ends.
StepEnd choose_next_time(Console& console, const Mission& mission, const ThreatSlots& threats);
// The second stage, to mission time `end`: altitude, course, position, fuel and the mission
// time. Returns the step's length in s, which the launch chance reads.
float integrate_flight(Bomber& bomber, Mission& mission, float end);

}  // namespace x7
