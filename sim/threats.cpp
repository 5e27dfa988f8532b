#include "sim/threats.hpp"

#include "console/arith.hpp"
#include "game/rules.hpp"
#include "game/threat_name.hpp"

namespace x7 {

namespace {

constexpr float half = 0.5f;

// Five draws, in this order: the jolt's size, its direction, the fuel kept, the speed kept,
// and whether the bomber is destroyed.
void airburst(Console& console, Bomber& bomber, StepState& step, ThreatSlot& slot) {
    console.print_line("NUCLEAR AIRBURST!!!");
    bomber.crew_fate = CrewFate::exposed;
    slot.designation = FREE_SLOT;  // the intercept time is left as it was
    step.stop_flag = true;
    const Ext jolt = floor_int(Ext(console.random_unit()) * rules::airburst_jolt_below);
    const int direction = sgn(Ext(half) - console.random_unit());
    bomber.altitude = to_single(Ext(bomber.altitude) + jolt * direction);
    if (bomber.altitude < 0) step.crashed_flag = true;  // exactly 0 flies on
    bomber.ordered_altitude = bomber.altitude;
    bomber.fuel = to_single(floor_int(Ext(console.random_unit()) * bomber.fuel));
    const Ext kept = Ext(console.random_unit()) * Ext(rules::airburst_speed_kept_spread) +
                     Ext(rules::airburst_speed_kept_floor);
    bomber.speed = to_single(floor_int(kept * bomber.speed));
    if (console.random_unit() < rules::airburst_destruction) step.destroyed_flag = true;
}

void phoenix_range_warning(Console& console, StepState& step, const ThreatSlot& slot) {
    print_threat_name(console, slot.designation);
    console.print_line("IN PHOENIX RANGE.");
    step.stop_flag = true;
}

}  // namespace

void process_threat_slots(Console& console, const Mission& mission, ThreatSlots& threats,
                          Bomber& bomber, StepState& step) {
    step.destroyed_flag = false;
    step.crashed_flag = false;
    for (int i = 1; i <= THREAT_SLOTS; ++i) {
        ThreatSlot& slot = threats[i];
        // Once one burst has crashed or destroyed the bomber, no later slot acts.
        if (!slot.in_flight() || step.destroyed_flag || step.crashed_flag) continue;
        if (slot.intercept_time <= mission.time) {
            airburst(console, bomber, step, slot);
        } else if (Ext(slot.intercept_time) <= Ext(mission.time) + rules::phoenix_reach) {
            phoenix_range_warning(console, step, slot);
        }
    }
}

}  // namespace x7
