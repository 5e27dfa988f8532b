// The bomb: arming with the fail-safe code (AR) and the release on a city (BO).
#pragma once

#include "commands/action.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

Action arm_bomb(Console& console, MissionState& s);
Action drop_bomb(Console& console, MissionState& s);

}  // namespace x7
