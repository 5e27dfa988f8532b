#include "commands/command_table.hpp"

#include "commands/bomb.hpp"
#include "commands/evasion.hpp"
#include "commands/flight.hpp"
#include "commands/phoenix.hpp"
#include "commands/reports.hpp"

namespace x7 {

// The blanks are the legal list's own: doubled in "SEARCH FOR  A" and "AU TO PILOT", and
// one after "NAVIGATION DATA".
const std::array<CommandRow, COMMAND_COUNT> command_table = {{
    {"CO", change_course, "CHANGE COURSE"},
    {"AL", change_altitude, "CHANGE ALTITUDE"},
    {"ST", status_report, "GET A STATUS REPORT"},
    {"RA", radar_report, "GET A RADAR REPORT"},
    {"NA", navigation_report, "GET NAVIGATION DATA "},
    {"SE", search_for_complex, "SEARCH FOR  A DEFENSE COMPLEX"},
    {"AU", engage_autopilot, "HAVE AU TO PILOT FLY PLANE"},
    {"EV", evasive_action, "CONDUCT EVASIVE ACTION"},
    {"EC", use_ecm, "USE ECM"},
    {"PH", launch_phoenix, "LAUNCH PHOENIX MISSILE"},
    {"AR", arm_bomb, "ARM BOMB"},
    {"BO", drop_bomb, "DROP BOMB"},
}};

const CommandRow* find_command(std::string_view code) {
    for (const CommandRow& row : command_table) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace x7
