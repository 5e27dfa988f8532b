/*
 * Two ways to shake off threats in flight: a random jink of the bomber, and jamming. Both walk the
 * threat slots, work out a chance from the seconds left to intercept, draw against it, and free
 * the slot of a threat that loses its target. The draws come from the console's generator, so
 * their number and order decide how a seeded session plays on.
 */
#include "commands/evasion.hpp"

#include "console/arith.hpp"
#include "game/mission_observer.hpp"
#include "game/rules.hpp"
#include "game/threat_name.hpp"

namespace x7 {

Action evasive_action(Console& console, MissionState& s) {
    // The jinks bypass the climb and turn rates, and nothing clamps them.
    Ext climb =
        floor_int(Ext(console.random_unit()) * rules::jink_climb_spread) + rules::jink_climb_least;
    // A low draw turns the climb into a dive, while for the turn below it is a high draw that
    // reverses the sign.
    if (console.random_unit() < rules::direction_split) climb = -climb;
    s.bomber.altitude = to_single(Ext(s.bomber.altitude) + climb);
    if (s.bomber.altitude < 0) return Action::crashed;  // into the ground; exactly 0 flies on
    // The orders follow the jink, here and for the course, or the flight would steer back to the
    // old ones.
    s.bomber.ordered_altitude = s.bomber.altitude;

    Ext turn =
        floor_int(Ext(console.random_unit()) * rules::jink_turn_spread) + rules::jink_turn_least;
    if (console.random_unit() > rules::direction_split) turn = -turn;
    s.bomber.course = to_single(Ext(s.bomber.course) + turn);
    // One step back into range; exactly 360 stays.
    if (s.bomber.course > 360) s.bomber.course = to_single(Ext(s.bomber.course) - 360);
    // For example, 380 has become 20 above, and -20 becomes 340 here.
    if (s.bomber.course < 0) s.bomber.course = to_single(Ext(s.bomber.course) + 360);
    s.bomber.ordered_course = s.bomber.course;

    for (int i = 1; i <= threat_slot_count; ++i) {
        ThreatSlot& slot = s.threats[i];
        if (!slot.in_flight()) continue;
        const bool mig = is_mig(slot.designation);
        const Ext t = Ext(slot.intercept_time) - s.mission.time;
        // The chance grows as the threat closes in: 20 s from intercept it is twice that at 40 s,
        // until the cap holds it.
        Ext p = (mig ? rules::mig_evasion : rules::sam_evasion) / t;
        if (p > rules::evasion_cap) p = rules::evasion_cap;
        if (console.random_unit() > p) continue;
        print_threat_name(console, slot.designation);
        console.print_text("LOSES TARGET");
        if (mig) console.print_text("  - RETURNS  TO  BASE");
        console.print_line(".");
        // The observer is told before the slot is freed, while the designation can still be read
        // there.
        if (s.observer) s.observer->threat_ended(s, i, ThreatFate::shaken_off);
        slot.designation = free_slot;
    }
    return Action::done;
}

Action use_ecm(Console& console, MissionState& s) {
    // Every slot is tested with the factor from before this use.
    for (int i = 1; i <= threat_slot_count; ++i) {
        ThreatSlot& slot = s.threats[i];
        if (!slot.in_flight()) continue;
        const Ext t = Ext(slot.intercept_time) - s.mission.time;
        // The worn factor scales the fixed part of the chance as well as the part that grows near
        // intercept; the cap comes after.
        Ext p = (rules::jamming_seconds / t + Ext(rules::jamming_floor)) * s.bomber.ecm_factor;
        if (p > rules::jamming_cap) p = rules::jamming_cap;
        if (console.random_unit() > p) continue;
        print_threat_name(console, slot.designation);
        console.print_line(is_mig(slot.designation) ? "LOSES TARGET - RETURNS  TO  BASE."
                                                    : " SELF DESTRUCTS.");
        if (s.observer) s.observer->threat_ended(s, i, ThreatFate::jammed);
        slot.designation = free_slot;
    }
    // The equipment wears down with every use, also with nothing in flight.
    s.bomber.ecm_factor =
        to_single(Ext(s.bomber.ecm_factor) *
                  (Ext(console.random_unit()) * rules::ecm_wear_spread + rules::ecm_wear_floor));
    return Action::done;
}

}  // namespace x7
