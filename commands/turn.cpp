/*
 * Plays one turn, from the prompt to the Outcome handed back. The entry is cut to two upper-case
 * characters and looked up in the command table; the row's handler acts first, and the simulation
 * advances afterwards, unless the handler reports a crash or the end of the program. An entry that
 * matches no row gets the legal list instead.
 */
#include "commands/turn.hpp"

#include <cassert>

#include "commands/command_table.hpp"
#include "commands/reports.hpp"
#include "commands/time_cost.hpp"
#include "console/text_ops.hpp"
#include "game/escape_line.hpp"
#include "sim/advance.hpp"

namespace x7 {

Outcome list_legal_commands(Console& console, MissionState& s) {
    console.print_line("LEGAL COMMANDS ARE:");
    for (const CommandRow& row : command_table) {
        console.print_line(std::string(row.code) + "  TO  " + std::string(row.purpose));
    }
    // A mistyped command costs mission time like any other.
    return charge_time(console, s, legal_list_cost);
}

Outcome run_command(Console& console, MissionState& s, const CommandRow& command) {
    switch (command.handler(console, s)) {
        case Action::done:
            // Without a cost no end time is set here; the advance works from the state as the
            // handler left it.
            if (!command.cost) return advance_simulation(console, s);
            return charge_time(console, s, *command.cost);
        case Action::refused:
            // A row whose handler can refuse must carry a refusal cost, since it is dereferenced
            // next.
            assert(command.refusal);
            return charge_time(console, s, *command.refusal);
        case Action::crashed: return Outcome::crashed;
        case Action::program_over: return Outcome::program_over;
    }
    return Outcome::program_over;
}

Answer ask_quit(Console& console) {
    console.print_line("Quit, are you sure?(y/n)");
    const std::optional<std::string> answer = console.wait_answer_key();  // not echoed
    // No key means the console must end; command_prompt then ends the program just as for yes.
    if (!answer) return Answer::none;
    return to_upper(*answer) == "Y" ? Answer::yes : Answer::no;
}

Outcome command_prompt(Console& console, MissionState& s) {
    print_escape_line(console, EscapeLine::before_prompt);
    list_contacts(console, s.threats, s.mission);
    const std::optional<std::string> entry = console.prompt_line("COMMAND");
    if (!entry) return Outcome::program_over;
    // A bare Enter also lands here, so it costs mission time too.
    if (text_length(*entry) < 2) return list_legal_commands(console, s);

    print_escape_line(console, EscapeLine::after_entry);
    const std::string code = first_chars(to_upper(*entry), 2);
    // A declined quit goes on to the lookup, where QU is no code: the legal list follows.
    if (code == "QU" && ask_quit(console) != Answer::no) return Outcome::program_over;
    const CommandRow* command = find_command(code);
    if (!command) return list_legal_commands(console, s);
    return run_command(console, s, *command);
}

}  // namespace x7
