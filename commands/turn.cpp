#include "commands/turn.hpp"

#include "commands/bomb.hpp"
#include "commands/evasion.hpp"
#include "commands/flight.hpp"
#include "commands/phoenix.hpp"
#include "commands/reports.hpp"
#include "commands/time_cost.hpp"
#include "console/text_ops.hpp"
#include "game/escape_line.hpp"

namespace x7 {

namespace {

using Handler = Outcome (*)(Console&, MissionState&);

// By dispatch number, 1 .. 12: the order of the command codes.
constexpr Handler handlers[COMMAND_COUNT + 1] = {
    nullptr,         engage_autopilot,   use_ecm,
    evasive_action,  launch_phoenix,     navigation_report,
    change_altitude, change_course,      status_report,
    radar_report,    search_for_complex, arm_bomb,
    drop_bomb,
};

}  // namespace

Outcome list_legal_commands(Console& console, MissionState& s) {
    static constexpr const char* lines[] = {
        "LEGAL COMMANDS ARE:",
        "CO  TO  CHANGE COURSE",
        "AL  TO  CHANGE ALTITUDE",
        "ST  TO  GET A STATUS REPORT",
        "RA  TO  GET A RADAR REPORT",
        "NA  TO  GET NAVIGATION DATA ",
        "SE  TO  SEARCH FOR  A DEFENSE COMPLEX",
        "AU  TO  HAVE AU TO PILOT FLY PLANE",
        "EV  TO  CONDUCT EVASIVE ACTION",
        "EC  TO  USE ECM",
        "PH  TO  LAUNCH PHOENIX MISSILE",
        "AR  TO  ARM BOMB",
        "BO  TO  DROP BOMB",
    };
    for (const char* line : lines) console.print_line(line);
    // A mistyped command costs mission time like any other.
    return charge_time(console, s, 3, 5);
}

bool confirm_quit(Console& console, MissionState& /*s*/) {
    console.print_line("Quit, are you sure?(y/n)");
    const std::optional<std::string> answer = console.wait_key();  // not echoed
    return answer && to_upper(*answer) != "Y";
}

Outcome command_prompt(Console& console, MissionState& s) {
    print_escape_line(console, 41);
    list_contacts(console, s);
    const std::optional<std::string> entry = console.prompt_line("COMMAND");
    if (!entry) return Outcome::program_over;
    s.input_line = *entry;
    if (text_length(s.input_line) < 2) return list_legal_commands(console, s);

    print_escape_line(console, 40);
    s.command_index = 0;
    s.input_line = to_upper(s.input_line);
    const std::string code = first_chars(s.input_line, 2);
    // A declined quit goes on to the lookup, where QU is no code: the legal list follows.
    if (code == "QU" && !confirm_quit(console, s)) return Outcome::program_over;
    for (int i = 1; i <= COMMAND_COUNT; ++i) {
        if (code == s.command_codes[i]) s.command_index = i;
    }
    if (s.command_index == 0) return list_legal_commands(console, s);
    return handlers[s.command_index](console, s);
}

}  // namespace x7
