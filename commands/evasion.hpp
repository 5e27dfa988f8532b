// Evasive action (EV) and electronic countermeasures (EC).
#pragma once

#include "commands/action.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

Action evasive_action(Console& console, MissionState& s);
Action use_ecm(Console& console, MissionState& s);

}  // namespace x7
