// The threats in flight: warnings 10 s before intercept and nuclear airbursts.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// What a pass over the threat slots did.
enum class ThreatPass {
    quiet,      // no threat was due or within Phoenix reach
    stop,       // a warning, or an airburst the bomber survived: the prompt comes back
    crashed,    // an airburst threw the bomber below ground (this wins over destruction)
    destroyed,  // an airburst destroyed it
};

// One pass over the ten slots, in slot order. Once one airburst has crashed or destroyed the
// bomber, no later slot acts.
ThreatPass process_threat_slots(Console& console, MissionState& s);

}  // namespace x7
