// How a turn, a command or an advance of mission time ends, and how a question is answered.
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

// The answer to a question of yes or no: Y, anything else, or none at all because the
// program must end (the input ended, the output went away, Ctrl-C).
enum class Answer { yes, no, none };

}  // namespace x7
