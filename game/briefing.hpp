// The start of a mission: its fields, the first-key wait, the random start and the briefing.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// Sets up a new mission, seeded by the clock, and prints its briefing.
void start_mission(Console& console, MissionState& s);

// The briefing alone, from the empty line after the title to the escape-41 line.
void print_briefing(Console& console, const World& world, const Mission& mission);

}  // namespace x7
