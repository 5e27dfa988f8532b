#include "sim/sites.hpp"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "console/arith.hpp"
#include "game/geometry.hpp"
#include "game/mission_observer.hpp"
#include "game/rules.hpp"
#include "game/threat_name.hpp"

namespace x7 {

namespace {

// altitude^launch_chance_root. The power is dear in extended precision and the altitude
// holds for many steps, so the last one is kept (by the bits of the altitude, so that the
// value is the power's own for every altitude).
Ext altitude_weight(float altitude) {
    static std::uint32_t last_bits = 0;
    static Ext last_weight = 0;  // the power of the altitude +0
    const auto bits = std::bit_cast<std::uint32_t>(altitude);
    if (bits != last_bits) {
        last_bits = bits;
        last_weight = std::pow(Ext(altitude), Ext(rules::launch_chance_root));
    }
    return last_weight;
}

// The site's name followed by a notice, on one line.
void print_notice(Console& console, const Site& site, const char* notice) {
    console.print_text(site.name);
    console.print_line(notice);
}

}  // namespace

bool scan_target_cities(Console& console, const World& world, const Bomber& bomber,
                        Mission& mission) {
    bool stop = false;
    for (int i = 1; i <= target_count; ++i) {
        const Site& city = world.sites[i];
        SiteStatus& status = mission.site_status[i];
        const float range = compute_site_range(bomber, city);
        // Only a quiet city is announced, so one well inside the range speaks up once, and a
        // destroyed one matches neither this test nor the next.
        if (range <= rules::bomb_range && status == SiteStatus::quiet) {
            print_notice(console, city, " IN BOMB RANGE.");
            status = SiteStatus::announced;
            stop = true;
        }
        // At exactly 250 km both notices come in the same step.
        if (status == SiteStatus::announced && range >= rules::bomb_range) {
            print_notice(console, city, " NO LONGER IN BOMB RANGE.");
            status = SiteStatus::quiet;
        }
    }
    return stop;
}

bool scan_defense_complexes(Console& console, MissionState& s, float step_length) {
    bool stop = false;
    for (int i = target_count + 1; i <= site_count; ++i) {
        const Site& complex = s.world.sites[i];
        SiteStatus& status = s.mission.site_status[i];
        if (status == SiteStatus::destroyed) continue;
        // Outside the square no complex can be within the circle: no range needed.
        if (std::fabs(Ext(s.bomber.x) - complex.x) > rules::radar_range ||
            std::fabs(Ext(s.bomber.y) - complex.y) > rules::radar_range) {
            continue;
        }
        const float range = compute_site_range(s.bomber, complex);
        if (range > rules::radar_range) continue;
        if (range <= rules::phoenix_range && s.bomber.phoenix_left != 0 &&
            status != SiteStatus::announced) {
            status = SiteStatus::announced;
            print_notice(console, complex, " BASE IN PHOENIX RANGE.");
            stop = true;
        }
        if (status == SiteStatus::announced && range >= rules::phoenix_range) {
            print_notice(console, complex, " BASE OUT OF MISSILE RANGE.");
            status = SiteStatus::quiet;
        }
        const Ext chance = altitude_weight(s.bomber.altitude) * s.bomber.detection_factor *
                           step_length / rules::launch_chance_seconds;
        if (console.random_unit() <= chance && launch_threat(console, s, i)) stop = true;
    }
    return stop;
}

float closing_speed(const Bomber& bomber, float bearing, float missile_speed) {
    // The complex's bearing relative to the heading, in radians, not reduced to any range.
    const Ext a = (Ext(bearing) - bomber.course) * Ext(rules::launch_pi) / 180;
    const Ext missile = missile_speed;
    if (a == 0)
        return to_single(std::sqrt(missile * missile));  // head-on: the bomber's own
                                                         // motion left out
    const Ext across = Ext(bomber.speed) * std::sin(a);
    // The missile spends part of its speed matching the bomber's motion across the line between
    // them, and the root is what remains along it. A missile at 5000 KPH against a bomber crossing
    // at 90 degrees with 3000 keeps 4000.
    return to_single(std::sqrt(missile * missile - across * across) -
                     std::fabs(Ext(bomber.speed) * std::cos(a)));
}

bool launch_threat(Console& console, MissionState& s, int site) {
    assert(site > target_count && site <= site_count);
    // A launch takes the highest free slot.
    int chosen = 0;
    for (int i = 1; i <= threat_slot_count; ++i) {
        if (!s.threats[i].in_flight()) chosen = i;
    }
    if (chosen == 0) return false;
    ThreatSlot& slot = s.threats[chosen];

    float missile_speed = 0;  // KPH
    if (console.random_unit() <= rules::sam_chance) {
        slot.designation =
            static_cast<int>(floor_int(Ext(console.random_unit()) * sam_count + sam_first));
        missile_speed = rules::sam_speed;
    } else {
        slot.designation =
            static_cast<int>(floor_int(Ext(console.random_unit()) * mig_count)) * 2 + mig_first;
        missile_speed = rules::mig_speed;
    }

    const Site& complex = s.world.sites[site];
    const float closing =
        closing_speed(s.bomber, compute_site_bearing(s.bomber, complex), missile_speed);
    const float range = compute_site_range(s.bomber, complex);
    slot.intercept_time =
        to_single(Ext(s.mission.time) + floor_int(Ext(range) / closing * 3600 + 1));

    console.print_text(complex.name);
    console.print_text(" LAUNCHES A ");
    print_threat_name(console, slot.designation);
    console.print_line(".");
    if (s.observer) s.observer->threat_launched(s, site, chosen);
    return true;
}

bool check_return_to_base(const World& world, const Bomber& bomber, const Mission& mission) {
    // The cheapest test first: the bearing's arc tangent is left for a bomber near home late.
    if (!(mission.time > rules::landing_after)) return false;
    const Site& home = world.sites[0];
    if (!(compute_site_range(bomber, home) < rules::landing_range)) return false;
    const Ext d = std::fabs(Ext(bomber.course) - compute_site_bearing(bomber, home));
    return d < rules::landing_arc || d > 360 - rules::landing_arc;
}

}  // namespace x7
