// A mission's map told in words: its title (how and when it ended) and its events in time
// order, each place as a bearing and a range from Thule. The picture carries both as its
// title and description, for those who cannot see it.
//
//   Mission 1: landed at Thule AFB after 1:02:03; MOSKVA destroyed
//   0:14:05 DUBOVKA launches SAM-3 at the X7, 131° 9921 km from Thule.
#pragma once

#include <string>
#include <vector>

#include "recordings/mission_map.hpp"

namespace x7 {

// Mission time as h:mm:ss, whole seconds.
std::string format_mission_time(float seconds);
// "131° 9921 km from Thule": where a place lies seen from Thule, whole degrees and km.
std::string place_from_thule(float x, float y);
// A threat as the map names it: "SAM-3", "MIG-25".
std::string threat_label(int designation);

std::string map_title(const MissionMap& map);
// One line for each event, in the order told.
std::vector<std::string> map_event_lines(const MissionMap& map);

}  // namespace x7
