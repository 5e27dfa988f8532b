// The flight commands: altitude (AL), course (CO) and autopilot (AU).
#pragma once

#include "commands/action.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

Action change_altitude(Console& console, MissionState& s);
Action change_course(Console& console, MissionState& s);
Action engage_autopilot(Console& console, MissionState& s);
// Removes everything up to and including the first comma of the autopilot's line; with no
// comma left, or none but a last character after the first, it becomes a single blank.
void drop_autopilot_field(std::string& line);

}  // namespace x7
