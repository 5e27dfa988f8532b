// The turn: the contact list and the COMMAND prompt, the lookup of the entry in the command
// table, the quit question and the legal list.
#pragma once

#include "commands/command_table.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// One turn, from the escape-41 line to the end of the advance its command started.
Outcome command_prompt(Console& console, MissionState& s);
Outcome list_legal_commands(Console& console, MissionState& s);
// The command's action, then the mission time its row gives for the way the action ended.
Outcome run_command(Console& console, MissionState& s, const CommandRow& command);
// The quit question, answered by one key, not echoed: yes for y or Y.
Answer ask_quit(Console& console);

}  // namespace x7
