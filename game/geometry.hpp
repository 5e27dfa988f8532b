// Map geometry: range and bearing from the bomber to a site, and the lookup of a site by the
// first two letters of its name. Each leaves its result in the record as well.
#pragma once

#include <string_view>

#include "game/mission_state.hpp"

namespace x7 {

// Straight-line range in km to site `index`; also left in site_range.
float compute_site_range(MissionState& s, int index);
// Bearing in degrees, 0 up to 360 (a value that rounds to 360 stays 360); also left in
// site_bearing. The bomber on the site itself bears due east, 90.
float compute_site_bearing(MissionState& s, int index);
// The last site whose name begins with `key` (the whole name if shorter), or -1; also left
// in site_index. Case-sensitive.
int find_site_by_prefix(MissionState& s, std::string_view key);

}  // namespace x7
