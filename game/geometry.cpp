#include "game/geometry.hpp"

#include <cmath>

#include "console/arith.hpp"
#include "console/text_ops.hpp"
#include "game/rules.hpp"

namespace x7 {

float compute_site_range(const Bomber& bomber, const Site& site) {
    const Ext dx = Ext(bomber.x) - site.x;
    const Ext dy = Ext(bomber.y) - site.y;
    return to_single(std::sqrt(dx * dx + dy * dy));
}

float compute_site_bearing(const Bomber& bomber, const Site& site) {
    // The site lies -dx east and -dy south of the bomber.
    const Ext dx = Ext(bomber.x) - site.x;
    const Ext dy = Ext(bomber.y) - site.y;
    Ext bearing;
    if (dy == 0) {
        bearing = dx <= 0 ? 90 : 270;  // due east, also on the site itself; due west
    } else {
        bearing = std::atan(-dx / dy) * 180 / Ext(rules::bearing_pi);
        if (dy < 0) bearing += 180;
        if (dx > 0 && dy > 0) bearing += 360;
    }
    return to_single(bearing);
}

int find_site_by_prefix(const World& world, std::string_view key) {
    int found = no_site;
    for (int t = 0; t <= site_count; ++t) {
        if (first_chars(world.sites[t].name, 2) == key) found = t;
    }
    return found;
}

}  // namespace x7
