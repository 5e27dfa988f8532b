// The time cost that ends every command but the autopilot: the command's action takes a + a
// draw of 0 .. b-1 whole seconds of mission time, and the simulation then runs to its end.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// command_end_time = mission_time + a + a draw of 0 .. b-1 whole seconds; then the advance.
Outcome charge_time(Console& console, MissionState& s, int a, int b);

}  // namespace x7
