// The Phoenix missile (PH): at the threat due soonest, or at a complex within 200 km.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

Outcome launch_phoenix(Console& console, MissionState& s);

}  // namespace x7
