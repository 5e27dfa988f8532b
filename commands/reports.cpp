/*
 * Prints what the player can learn in flight: the bomber's state, the threats under way, where a
 * named site lies and the nearest undestroyed complex ahead. The handlers change nothing in the
 * mission state; run_command charges the time afterwards, from the Action returned. Two helpers
 * are shared: list_contacts also serves the command prompt, and report_site_position prints the
 * result of both navigation and search.
 */
#include "commands/reports.hpp"

#include <cassert>

#include "console/arith.hpp"
#include "console/text_ops.hpp"
#include "game/geometry.hpp"
#include "game/rules.hpp"
#include "game/threat_name.hpp"

namespace x7 {

// The result lets radar_report print its own line when nothing is in flight; command_prompt
// ignores it, so an empty list shows nothing there.
bool list_contacts(Console& console, const ThreatSlots& threats, const Mission& mission) {
    bool any = false;
    for (int i = 1; i <= threat_slot_count; ++i) {
        const ThreatSlot& slot = threats[i];
        if (!slot.in_flight()) continue;
        any = true;
        print_threat_name(console, slot.designation);
        console.print_text("INTERCEPTS IN");
        // A slot holds the mission time of the intercept, so 130 at mission time 100 prints 30.
        console.print_number(to_single(Ext(slot.intercept_time) - mission.time));
        console.print_line("SECONDS.");
    }
    return any;
}

// The caller must rule out no_site first, as navigation_report does.
void report_site_position(Console& console, const World& world, const Bomber& bomber, int site) {
    assert(site >= 0 && site <= site_count);
    const Site& target = world.sites[site];
    const float range = compute_site_range(bomber, target);
    const float bearing = compute_site_bearing(bomber, target);
    console.print_text(target.name);
    console.print_text(" BEARS");
    // Cut down to tenths, not rounded: 123.47 becomes 1234.7, then 1234, then 123.4.
    console.print_number(to_single(floor_int(Ext(bearing) * 10) / 10));
    console.print_text("T RANGE");
    console.print_number(to_single(floor_int(range)));
    console.print_line("KM.");
}

Action status_report(Console& console, MissionState& s) {
    console.print_text("COURSE");
    console.print_number(to_single(floor_int(s.bomber.course)));  // only the course is rounded
    console.print_text("T     SPEED");
    console.print_number(s.bomber.speed);
    console.print_line("KPH");
    console.print_text("ALTITUDE");
    console.print_number(s.bomber.altitude);
    console.print_text("M FUEL");
    console.print_number(s.bomber.fuel);
    console.print_line("KM");
    if (s.bomber.bomb_state != BombState::released) {
        console.print_text("PRIMARY TARGET: ");
        console.print_line(s.world.sites[s.mission.primary_target].name);
    }
    console.print_number(static_cast<float>(s.bomber.phoenix_left));
    console.print_line("PHOENIX LEFT.");
    return Action::done;
}

Action radar_report(Console& console, MissionState& s) {
    console.print_line("CONTACTS:");
    if (!list_contacts(console, s.threats, s.mission)) console.print_line("   NO CONTACTS.");
    return Action::done;
}

Action navigation_report(Console& console, MissionState& s) {
    const std::optional<std::string> entry = console.prompt_line("WHERE TO");
    if (!entry) return Action::program_over;
    // Tested before the cut to two characters, so a single letter is never looked up.
    if (text_length(*entry) < 2) {
        console.print_line("NOT ON THE MAP.");
        return Action::refused;
    }
    const int site = find_site_by_prefix(s.world, first_chars(to_upper(*entry), 2));
    if (site == no_site) {
        console.print_line("NOT ON THE MAP.");
        return Action::refused;
    }
    report_site_position(console, s.world, s.bomber, site);
    return Action::done;
}

Action search_for_complex(Console& console, MissionState& s) {
    int best_site = 0;
    // Starts as the search limit and shrinks to the nearest match so far, so one comparison checks
    // both.
    float best_range = rules::search_range;
    for (int i = target_count + 1; i <= site_count; ++i) {
        // Equality passes: among equally distant complexes the last one wins.
        const float range = compute_site_range(s.bomber, s.world.sites[i]);
        if (range > best_range) continue;
        if (s.mission.site_status[i] == SiteStatus::destroyed) continue;
        const Ext d =
            std::fabs(Ext(s.bomber.course) - compute_site_bearing(s.bomber, s.world.sites[i]));
        // Course 350 and bearing 10 differ by 340, which passes the second test (315 or more): the
        // angle between them is 20.
        if (d <= rules::search_arc ||
            d >= 360 - rules::search_arc) {  // within 45 degrees of the course, also across north
            best_site = i;
            best_range = range;
        }
    }
    if (best_site != 0) {
        report_site_position(console, s.world, s.bomber, best_site);
    } else {
        console.print_line("NO COMPLEX FOUND.");
    }
    // Finding nothing is still done, not refused, so the search takes its normal time.
    return Action::done;
}

}  // namespace x7
