// The sites' reactions to where the bomber is: bomb-range and Phoenix-range notices,
// launches of SAMs and MIGs, and the test for the way home.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// The bomb-range notices; true when a city came into range, which brings the prompt back.
bool scan_target_cities(Console& console, const World& world, const Bomber& bomber,
                        Mission& mission);
// The Phoenix-range notices and the launches after a step of `step_length` s; true when a
// complex came into range or launched, which brings the prompt back.
bool scan_defense_complexes(Console& console, MissionState& s, float step_length);
// KPH at which a missile of `missile_speed` KPH, launched from a site at `bearing`, closes on
// the bomber.
float closing_speed(const Bomber& bomber, float bearing, float missile_speed);
// A launch from complex `site` into the highest free slot; false, and nothing, when all are
// taken.
bool launch_threat(Console& console, MissionState& s, int site);
// True when the bomber heads home late enough in the mission to land.
bool check_return_to_base(const World& world, const Bomber& bomber, const Mission& mission);

}  // namespace x7
