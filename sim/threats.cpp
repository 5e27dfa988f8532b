#include "sim/threats.hpp"

#include "console/arith.hpp"
#include "game/threat_name.hpp"

namespace x7 {

namespace {

constexpr float half = 0.5f;
constexpr float destruction_chance = 0.15f;

// Five draws, in this order: the jolt's size, its direction, the fuel kept, the speed kept,
// and whether the bomber is destroyed.
void airburst(Console& console, MissionState& s, ThreatSlot& slot) {
    console.print_line("NUCLEAR AIRBURST!!!");
    s.irradiated = CrewState::exposed;
    slot.threat_designation = FREE_SLOT;  // the intercept time is left as it was
    s.stop_flag = true;
    const Ext jolt = floor_int(Ext(console.random_unit()) * 3000);
    const int direction = sgn(Ext(half) - console.random_unit());
    s.altitude = to_single(Ext(s.altitude) + jolt * direction);
    if (s.altitude < 0) s.crashed_flag = true;  // exactly 0 flies on
    s.ordered_altitude = s.altitude;
    s.fuel = to_single(floor_int(Ext(console.random_unit()) * s.fuel));
    const Ext kept = Ext(console.random_unit()) * Ext(half) + Ext(half);
    s.speed = to_single(floor_int(kept * s.speed));
    if (console.random_unit() < destruction_chance) s.destroyed_flag = true;
}

void phoenix_range_warning(Console& console, MissionState& s, const ThreatSlot& slot) {
    print_threat_name(console, slot.threat_designation);
    console.print_line("IN PHOENIX RANGE.");
    s.stop_flag = true;
}

}  // namespace

void process_threat_slots(Console& console, MissionState& s) {
    for (int i = 1; i <= THREAT_SLOTS; ++i) {
        ThreatSlot& slot = s.threats[i];
        // Once one burst has crashed or destroyed the bomber, no later slot acts.
        if (!slot.in_flight() || s.destroyed_flag || s.crashed_flag) continue;
        if (slot.threat_intercept_time <= s.mission_time) {
            airburst(console, s, slot);
        } else if (Ext(slot.threat_intercept_time) <= Ext(s.mission_time) + 10) {
            phoenix_range_warning(console, s, slot);
        }
    }
}

}  // namespace x7
