#include "commands/time_cost.hpp"

#include "console/arith.hpp"
#include "sim/advance.hpp"

namespace x7 {

Outcome charge_time(Console& console, MissionState& s, int a, int b) {
    s.mission.command_end_time =
        to_single(Ext(s.mission.mission_time) + a + floor_int(Ext(console.random_unit()) * b));
    return advance_simulation(console, s);
}

}  // namespace x7
