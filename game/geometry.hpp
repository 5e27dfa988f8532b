// Map geometry: range and bearing from the bomber to a site, and the lookup of a site by the
// first two letters of its name. Pure functions: the callers keep what they need.
#pragma once

#include <string_view>

#include "game/mission_state.hpp"

namespace x7 {

// Straight-line range in km from the bomber to the site, rounded to single.
float compute_site_range(const Bomber& bomber, const Site& site);
// Bearing in degrees from the bomber to the site, 0 up to 360 (a value that rounds to 360
// stays 360), rounded to single once after its quadrant offset. The bomber on the site itself
// bears due east, 90.
float compute_site_bearing(const Bomber& bomber, const Site& site);
constexpr int no_site = -1;  // what a lookup that finds nothing returns
// The last site whose name begins with `key` (the whole name if shorter), or no_site.
// Case-sensitive.
int find_site_by_prefix(const World& world, std::string_view key);

}  // namespace x7
