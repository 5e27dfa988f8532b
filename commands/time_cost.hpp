// The time cost that ends every command but the autopilot: the command's action takes a
// whole number of seconds of mission time, drawn from its range, and the simulation then
// runs to its end.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// A range of whole seconds of mission time, least and most included.
struct TimeCost {
    int least = 0;
    int most = 0;
};

// command_end_time = mission time + least + a draw of 0 .. most - least; then the advance.
Outcome charge_time(Console& console, MissionState& s, TimeCost cost);

}  // namespace x7
