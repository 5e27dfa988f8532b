// The twelve commands, one row each: the two letters that select it, the handler that runs it,
// what its line in the legal list says, and the mission time it takes. The rows stand in the legal
// list's order; the turn looks up the typed letters here and the legal list prints the rows, so a
// new command is one new row (and its line in the README, the manual and the page, which a test
// holds to it).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "commands/action.hpp"
#include "commands/time_cost.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

constexpr int command_count = 12;

// Runs a command's action, from its first prompt to what it changes; the turn then charges
// the time the command's row gives for the way the action ended.
using CommandHandler = Action (*)(Console&, MissionState&);

struct CommandRow {
    std::string_view code;            // the first two letters of the entry, upper case
    CommandHandler handler;           // what the command does
    std::string_view purpose;         // the legal list prints "<code>  TO  <purpose>"
    std::optional<TimeCost> cost;     // what the action takes; none for the autopilot, whose
                                      // advance runs to the end it was given
    std::optional<TimeCost> refusal;  // what a refused order takes; none: never refused
};

extern const std::array<CommandRow, command_count> command_table;

// The legal list, which answers an entry that is no command (and a declined quit), takes
// mission time like any command.
constexpr TimeCost legal_list_cost{3, 7};

// The row whose code is `code`, or nullptr: QU and everything else is no command.
const CommandRow* find_command(std::string_view code);

}  // namespace x7
