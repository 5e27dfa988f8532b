// The program: reads the command line and runs the mode it asks for (program/modes).
#include "devices/device_choice.hpp"
#include "program/command_line.hpp"
#include "program/messages.hpp"
#include "program/modes.hpp"

int main(int argc, char** argv) {
    x7::prepare_standard_streams();
    const x7::CommandLine line = x7::read_command_line(argc, argv);
    switch (line.action) {
        case x7::CommandLine::Action::help: return x7::write_out(x7::usage);
        case x7::CommandLine::Action::version: return x7::write_out(x7::version_text);
        case x7::CommandLine::Action::refuse:
            // Only standard error gets the hint to --help; the host is told the bare problem, with
            // 0 as no recording line is at fault.
            return x7::refuse(line.problem + "; try 'x7bomber --help'",
                              {x7::Refusal::Of::option, 0, line.problem});
        case x7::CommandLine::Action::history: return x7::mode::history(line);
        case x7::CommandLine::Action::play: break;
    }
    // The order decides when several options are given. --cast and --map work on the game of
    // --replay, so both are tested before it: after it, the game would be played instead of
    // written out.
    if (line.host_dir) return x7::mode::host(line);
    if (line.watch_path) return x7::mode::watch(line);
    if (line.cast_path) return x7::mode::cast(line);
    if (line.map_path) return x7::mode::map(line);
    if (line.replay_path || line.resume) return x7::mode::replay(line);
    return x7::mode::play(line);
}
