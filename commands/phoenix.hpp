// The Phoenix missile (PH): at the threat due soonest, or at a complex within 200 km.
#pragma once

#include "commands/action.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

Action launch_phoenix(Console& console, MissionState& s);

}  // namespace x7
