// The threats in flight: warnings 10 s before intercept and nuclear airbursts.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// One pass over the ten slots, in slot order; may set stop_flag. crashed_flag and
// destroyed_flag say what this pass's airbursts did: a flag left from an earlier pass does not
// count.
void process_threat_slots(Console& console, const Mission& mission, ThreatSlots& threats,
                          Bomber& bomber, StepState& step);

}  // namespace x7
