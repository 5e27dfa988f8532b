// Evasive action (EV) and electronic countermeasures (EC).
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

Outcome evasive_action(Console& console, MissionState& s);
Outcome use_ecm(Console& console, MissionState& s);

}  // namespace x7
