// The twelve commands, one row each: the two letters that select it, the handler that runs it,
// and what its line in the legal list says. The rows stand in the legal list's order; the turn
// looks up the typed letters here and the legal list prints the rows, so a new command is one
// new row (and its line in the README, the manual and the page, which a test holds to it).
#pragma once

#include <array>
#include <string_view>

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

constexpr int COMMAND_COUNT = 12;

// Runs a command from its first prompt to the end of the advance its time cost starts.
using CommandHandler = Outcome (*)(Console&, MissionState&);

struct CommandRow {
    std::string_view code;     // the first two letters of the entry, upper case
    CommandHandler handler;    // what the command does
    std::string_view purpose;  // the legal list prints "<code>  TO  <purpose>"
};

extern const std::array<CommandRow, COMMAND_COUNT> command_table;

// The row whose code is `code`, or nullptr: QU and everything else is no command.
const CommandRow* find_command(std::string_view code);

}  // namespace x7
