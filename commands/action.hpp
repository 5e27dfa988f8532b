// How a command's action ends, before its time is charged: the turn charges the time that
// the command's row gives for that ending, then runs the advance.
#pragma once

namespace x7 {

enum class Action {
    done,          // carried out or answered: the row's cost
    refused,       // refused, nothing done: the row's refusal cost
    crashed,       // the action flew the bomber into the ground: the crash ending, no time
    program_over,  // the program ends now: input exhausted, output gone, Ctrl-C
};

}  // namespace x7
