// The time advance: after every command, mission time passes in steps. Each step flies the
// bomber, lets the threats in flight act, lets the sites react and tests for the way home.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// A free advance that runs this many steps without a stop gives the prompt back.
constexpr int MAX_FREE_STEPS = 10000;

// Runs steps until the stop flag (Outcome::prompt) or a mission ending.
Outcome advance_simulation(Console& console, MissionState& s);

// The first stage of a step: next_time and stop_flag.
void choose_next_time(Console& console, const Mission& mission, const ThreatSlots& threats,
                      StepState& step);
// The second stage: the step's length, then altitude, course, position, fuel and
// the mission time.
void integrate_flight(Bomber& bomber, Mission& mission, StepState& step);

}  // namespace x7
