#include "commands/phoenix.hpp"

#include <cassert>

#include "console/arith.hpp"
#include "console/text_ops.hpp"
#include "game/geometry.hpp"
#include "game/mission_observer.hpp"
#include "game/rules.hpp"
#include "game/threat_name.hpp"

namespace x7 {

namespace {

// A missile that leaves against a complex always destroys it, even one already destroyed.
// False when the complex is out of range and no missile leaves.
bool attack_complex(Console& console, MissionState& s, int site) {
    assert(site > target_count && site <= site_count);
    const Site& complex = s.world.sites[site];
    if (compute_site_range(s.bomber, complex) > rules::phoenix_range) {
        console.print_text(complex.name);
        console.print_line(" OUT OF RANGE.");
        return false;
    }
    console.print_line("PHOENIX AWAY!");
    console.print_text(complex.name);
    console.print_line(" DEFENSE COMPLEX DESTROYED.");
    s.mission.site_status[site] = SiteStatus::destroyed;
    --s.bomber.phoenix_left;
    if (s.observer) s.observer->complex_destroyed(s, site);
    return true;
}

// The missile goes for the threat due soonest (ties to the highest slot), SAM or MIG.
void attack_threat(Console& console, MissionState& s) {
    Ext best_time = rules::phoenix_aim_time;
    int chosen = 0;
    for (int i = 1; i <= threat_slot_count; ++i) {
        const ThreatSlot& slot = s.threats[i];
        if (!slot.in_flight()) continue;
        const Ext t = Ext(slot.intercept_time) - s.mission.time;
        if (!(t > best_time)) {
            chosen = i;
            best_time = t;
        }
    }
    console.print_line("PHOENIX AWAY!");
    --s.bomber.phoenix_left;  // spent whatever follows
    if (chosen == 0 || best_time > rules::phoenix_reach) {
        console.print_line("MISSED!");
        return;
    }
    ThreatSlot& target = s.threats[chosen];
    const bool hit = is_mig(target.designation) || console.random_unit() <= rules::sam_hit_chance;
    if (!hit) {
        console.print_line("MISSED!");
        return;
    }
    print_threat_name(console, target.designation);
    console.print_line("DESTROYED!");
    if (s.observer) s.observer->threat_ended(s, chosen, ThreatFate::phoenix);
    target.designation = free_slot;
}

}  // namespace

Action launch_phoenix(Console& console, MissionState& s) {
    if (s.bomber.phoenix_left == 0) {
        console.print_line("NO MORE MISSILES!");
        return Action::refused;
    }
    const std::optional<std::string> entry = console.prompt_line("PHOENIX MISSILE ARMED. TARGET");
    if (!entry) return Action::program_over;
    const std::string target = first_chars(to_upper(*entry), 3);
    // The word does not choose the kind: all four attack the threat due soonest.
    if (target == "M" || target == "MIG" || target == "S" || target == "SAM") {
        attack_threat(console, s);
        return Action::done;
    }
    // Too short to name a site: "N" (no target) is one of these.
    if (text_length(target) < 2) {
        console.print_line("INVALID TARGET.");  // no missile spent
        return Action::refused;
    }
    const int site = find_site_by_prefix(s.world, first_chars(target, 2));
    if (site < target_count + 1) {
        console.print_line("INVALID TARGET.");  // no site, the home base, or a city
        return Action::refused;
    }
    return attack_complex(console, s, site) ? Action::done : Action::refused;
}

}  // namespace x7
