// The flight commands: altitude (AL), course (CO) and autopilot (AU).
#pragma once

#include <array>
#include <string>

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
// The seconds, minutes and hours of the autopilot's line, each field read and then dropped;
// a field not there reads 0.
std::array<float, 3> read_autopilot_fields(std::string& line);

}  // namespace x7
