// The reports: status (ST), radar (RA), navigation (NA) and search (SE), and the contact
// list shown before every prompt.
#pragma once

#include "commands/action.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// One line per threat in flight, in slot order; true when there was one.
bool list_contacts(Console& console, const ThreatSlots& threats, const Mission& mission);
// "<name> BEARS <b> T RANGE <r> KM." for `site`.
void report_site_position(Console& console, const World& world, const Bomber& bomber, int site);
Action status_report(Console& console, MissionState& s);
Action radar_report(Console& console, MissionState& s);
Action navigation_report(Console& console, MissionState& s);
Action search_for_complex(Console& console, MissionState& s);

}  // namespace x7
