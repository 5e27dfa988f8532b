/*
 * Settles what each threat in flight does once a step has been flown: one whose intercept time has
 * come bursts, one within Phoenix reach is announced, the rest stay silent. The mission time must
 * already stand at the step's end, since both tests compare against it. A burst changes the bomber
 * in place, so a later burst in the same pass works on what the earlier one left.
 */
#include "sim/threats.hpp"

#include "console/arith.hpp"
#include "game/mission_observer.hpp"
#include "game/rules.hpp"
#include "game/threat_name.hpp"

namespace x7 {

namespace {

// Five draws, in this order: the jolt's size, its direction, the fuel kept, the speed kept,
// and whether the bomber is destroyed.
ThreatPass airburst(Console& console, Bomber& bomber, ThreatSlot& slot) {
    console.print_line("NUCLEAR AIRBURST!!!");
    bomber.crew_fate = CrewFate::exposed;
    slot.designation = free_slot;  // the intercept time is left as it was
    const Ext jolt = floor_int(Ext(console.random_unit()) * rules::airburst_jolt_below);
    const int direction = sgn(Ext(rules::direction_split) - console.random_unit());
    bomber.altitude = to_single(Ext(bomber.altitude) + jolt * direction);
    const bool crashed = bomber.altitude < 0;  // exactly 0 flies on
    // Otherwise the next step would steer back towards the altitude ordered before the burst.
    bomber.ordered_altitude = bomber.altitude;
    bomber.fuel = to_single(floor_int(Ext(console.random_unit()) * bomber.fuel));
    const Ext kept = Ext(console.random_unit()) * Ext(rules::airburst_speed_kept_spread) +
                     Ext(rules::airburst_speed_kept_floor);
    bomber.speed = to_single(floor_int(kept * bomber.speed));
    // Drawn even after a crash, so a burst uses up the same number of random values whatever its
    // outcome.
    const bool destroyed = console.random_unit() < rules::airburst_destruction;
    if (crashed) return ThreatPass::crashed;
    return destroyed ? ThreatPass::destroyed : ThreatPass::stop;
}

void phoenix_range_warning(Console& console, const ThreatSlot& slot) {
    print_threat_name(console, slot.designation);
    console.print_line("IN PHOENIX RANGE.");
}

}  // namespace

ThreatPass process_threat_slots(Console& console, MissionState& s) {
    ThreatPass pass = ThreatPass::quiet;
    for (int i = 1; i <= threat_slot_count; ++i) {
        ThreatSlot& slot = s.threats[i];
        if (!slot.in_flight()) continue;
        if (slot.intercept_time <= s.mission.time) {
            // The observer is told first, while the slot still holds its designation; the airburst
            // frees it.
            if (s.observer) s.observer->threat_ended(s, i, ThreatFate::burst);
            pass = airburst(console, s.bomber, slot);
            if (pass != ThreatPass::stop) return pass;
        } else if (Ext(slot.intercept_time) <= Ext(s.mission.time) + rules::phoenix_reach) {
            phoenix_range_warning(console, slot);
            pass = ThreatPass::stop;
        }
    }
    return pass;
}

}  // namespace x7
