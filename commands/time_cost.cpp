/*
 * Turns a command's cost into an end time and runs the simulation from there.
 */
#include "commands/time_cost.hpp"

#include "console/arith.hpp"
#include "sim/advance.hpp"

namespace x7 {

Outcome charge_time(Console& console, MissionState& s, TimeCost cost) {
    // Counts both ends: 5 to 8 gives 4.
    const int spread = cost.most - cost.least + 1;
    s.mission.command_end_time = to_single(Ext(s.mission.time) + cost.least +
                                           floor_int(Ext(console.random_unit()) * spread));
    return advance_simulation(console, s);
}

}  // namespace x7
