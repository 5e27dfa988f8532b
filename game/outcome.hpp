// How a turn, a command or an advance of mission time ends.
#pragma once

namespace x7 {

enum class Outcome {
    prompt,         // the COMMAND prompt comes back
    out_of_fuel,    // the tanks ran dry: the fuel ending, then the crash ending
    crashed,        // the crash ending
    destroyed,      // the destroyed ending
    returned_home,  // the return-to-base ending
    program_over    // the program ends now: quit, Ctrl-C, input exhausted, output gone
};

}  // namespace x7
