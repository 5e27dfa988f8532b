// The world: the title screen and the fixed tables, set once per run.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// Clears the screen, shows the title and fills the site table.
void load_world(Console& console, World& world);

}  // namespace x7
