#include "commands/evasion.hpp"

#include "commands/time_cost.hpp"
#include "console/arith.hpp"
#include "game/threat_name.hpp"

namespace x7 {

namespace {

constexpr float half = 0.5f;
constexpr float evasion_cap = 0.95f;
constexpr float jamming_cap = 0.97f;
constexpr float wear_spread = 0.3f;
constexpr float wear_floor = 0.7f;

}  // namespace

Outcome evasive_action(Console& console, MissionState& s) {
    // The jinks bypass the climb and turn rates, and nothing clamps them.
    Ext climb = floor_int(Ext(console.random_unit()) * 300) + 200;
    if (console.random_unit() < half) climb = -climb;
    s.bomber.altitude = to_single(Ext(s.bomber.altitude) + climb);
    if (s.bomber.altitude < 0) return Outcome::crashed;  // into the ground; exactly 0 flies on
    s.bomber.ordered_altitude = s.bomber.altitude;

    Ext turn = floor_int(Ext(console.random_unit()) * 60) + 60;
    if (console.random_unit() > half) turn = -turn;
    s.bomber.course = to_single(Ext(s.bomber.course) + turn);
    // One step back into range; exactly 360 stays.
    if (s.bomber.course > 360) s.bomber.course = to_single(Ext(s.bomber.course) - 360);
    if (s.bomber.course < 0) s.bomber.course = to_single(Ext(s.bomber.course) + 360);
    s.bomber.ordered_course = s.bomber.course;

    for (int i = 1; i <= THREAT_SLOTS; ++i) {
        ThreatSlot& slot = s.threats[i];
        if (!slot.in_flight()) continue;
        const bool mig = is_mig(slot.threat_designation);
        const Ext t = Ext(slot.threat_intercept_time) - s.mission.mission_time;
        Ext p = (mig ? 8 : 10) / t;
        if (p > evasion_cap) p = evasion_cap;
        if (console.random_unit() > p) continue;
        print_threat_name(console, slot.threat_designation);
        console.print_text("LOSES TARGET");
        if (mig) console.print_text("  - RETURNS  TO  BASE");
        console.print_line(".");
        slot.threat_designation = FREE_SLOT;
    }
    return charge_time(console, s, 10, 21);
}

Outcome use_ecm(Console& console, MissionState& s) {
    // Every slot is tested with the factor from before this use.
    for (int i = 1; i <= THREAT_SLOTS; ++i) {
        ThreatSlot& slot = s.threats[i];
        if (!slot.in_flight()) continue;
        const Ext t = Ext(slot.threat_intercept_time) - s.mission.mission_time;
        Ext p = (5 / t + Ext(half)) * s.bomber.ecm_factor;
        if (p > jamming_cap) p = jamming_cap;
        if (console.random_unit() > p) continue;
        print_threat_name(console, slot.threat_designation);
        console.print_line(is_mig(slot.threat_designation) ? "LOSES TARGET - RETURNS  TO  BASE."
                                                           : " SELF DESTRUCTS.");
        slot.threat_designation = FREE_SLOT;
    }
    // The equipment wears down with every use, also with nothing in flight.
    s.bomber.ecm_factor = to_single(Ext(s.bomber.ecm_factor) *
                                    (Ext(console.random_unit()) * wear_spread + wear_floor));
    return charge_time(console, s, 3, 5);
}

}  // namespace x7
