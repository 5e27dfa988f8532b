// The threats in flight: warnings 10 s before intercept and nuclear airbursts.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// What a pass over the threat slots did to the flight.
enum class ThreatPass {
    flies_on,   // the bomber flies on, also after an airburst it survived
    crashed,    // an airburst threw it below ground (this wins over destruction)
    destroyed,  // an airburst destroyed it
};

// One pass over the ten slots, in slot order; may set stop_flag. Once one airburst has
// crashed or destroyed the bomber, no later slot acts.
ThreatPass process_threat_slots(Console& console, const Mission& mission, ThreatSlots& threats,
                                Bomber& bomber, StepState& step);

}  // namespace x7
