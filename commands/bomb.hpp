// The bomb: arming with the fail-safe code (AR) and the release on a city (BO).
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

Outcome arm_bomb(Console& console, MissionState& s);
Outcome drop_bomb(Console& console, MissionState& s);

}  // namespace x7
