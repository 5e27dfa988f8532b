// A threat as every message prints it: the type, "-" and the designation with the blanks of
// the number format, back to back ("SAM- 3 ", "MIG- 25 ").
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

void print_threat_name(Console& console, int designation);

}  // namespace x7
