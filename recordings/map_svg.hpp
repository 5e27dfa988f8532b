// The debrief map of a mission as an SVG document, whole in itself: no font, image, script or
// style sheet from elsewhere, every colour an attribute, so that it shows as it is inside a
// page whose Content-Security-Policy allows nothing more, and opens as a file anywhere.
//
// Its picture is map_width pixels wide: the title band, then the map, then the legend. The
// map is the game's plane in km, x east and y south of Thule, so north is up; it shows the
// sites, their reach and all that the mission flew through, and Thule itself when it lies
// near, else an arrow at the edge toward it. Lines keep their width in pixels at any zoom.
//
// What a reader of the file (a test, a tool) finds on the drawn elements:
//   <circle class="route-start" data-time= data-altitude=>       where the route starts
//   <line class="route" x2= y2= data-time= data-altitude=>        each step kept, in order
//   <g class="site city" data-site= data-role="primary|alternate" data-state="standing|destroyed">
//   <g class="site complex" data-site= data-state="live|destroyed">
//   <g class="threat" data-threat="SAM-3" data-site= data-fate= data-launched= data-ended=>
//   <g class="drop" data-city= data-time=>   <g class="ending" data-ending= data-time=>
// Times are the mission's seconds as the shortest text that reads back as the same single;
// places are km with one decimal.
#pragma once

#include <string>
#include <string_view>

#include "recordings/mission_map.hpp"

namespace x7 {

constexpr int map_width = 600;  // px, so that it stands beside the game's screen

// `id` starts every id in the document, so that several maps can stand in one page.
std::string write_map_svg(const MissionMap& map, std::string_view id);

// The name a fate carries in data-fate, and an ending in data-ending.
std::string_view fate_name(ThreatFate fate);
std::string_view ending_name(const MissionMap& map);

}  // namespace x7
