#include "commands/command_table.hpp"

#include "commands/bomb.hpp"
#include "commands/evasion.hpp"
#include "commands/flight.hpp"
#include "commands/phoenix.hpp"
#include "commands/reports.hpp"

namespace x7 {

// The blanks are the legal list's own: doubled in "SEARCH FOR  A" and "AU TO PILOT", and
// one after "NAVIGATION DATA". The costs are whole seconds, least and most.
const std::array<CommandRow, command_count> command_table = {{
    {"CO", change_course, "CHANGE COURSE", TimeCost{13, 27}, std::nullopt},
    {"AL", change_altitude, "CHANGE ALTITUDE", TimeCost{13, 27}, std::nullopt},
    {"ST", status_report, "GET A STATUS REPORT", TimeCost{20, 40}, std::nullopt},
    {"RA", radar_report, "GET A RADAR REPORT", TimeCost{5, 15}, std::nullopt},
    {"NA", navigation_report, "GET NAVIGATION DATA ", TimeCost{40, 80}, TimeCost{40, 80}},
    {"SE", search_for_complex, "SEARCH FOR  A DEFENSE COMPLEX", TimeCost{40, 80}, std::nullopt},
    {"AU", engage_autopilot, "HAVE AU TO PILOT FLY PLANE", std::nullopt, std::nullopt},
    {"EV", evasive_action, "CONDUCT EVASIVE ACTION", TimeCost{10, 30}, std::nullopt},
    {"EC", use_ecm, "USE ECM", TimeCost{3, 7}, std::nullopt},
    {"PH", launch_phoenix, "LAUNCH PHOENIX MISSILE", TimeCost{3, 7}, TimeCost{3, 7}},
    {"AR", arm_bomb, "ARM BOMB", TimeCost{13, 27}, TimeCost{13, 27}},
    {"BO", drop_bomb, "DROP BOMB", TimeCost{3, 7}, TimeCost{13, 27}},
}};

const CommandRow* find_command(std::string_view code) {
    for (const CommandRow& row : command_table) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace x7
