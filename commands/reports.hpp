// The reports: status (ST), radar (RA), navigation (NA) and search (SE), and the contact
// list shown before every prompt.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// One line per threat in flight, in slot order; true when there was one.
bool list_contacts(Console& console, const ThreatSlots& threats, const Mission& mission);
// "<name> BEARS <b> T RANGE <r> KM." for `site`.
void report_site_position(Console& console, const World& world, const Bomber& bomber, int site);
Outcome status_report(Console& console, MissionState& s);
Outcome radar_report(Console& console, MissionState& s);
Outcome navigation_report(Console& console, MissionState& s);
Outcome search_for_complex(Console& console, MissionState& s);

}  // namespace x7
