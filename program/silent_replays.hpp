// A recorded game played through without a person and without a terminal: to know whether
// it ended, and to write it as an asciicast. The whole game runs, at once.
#pragma once

#include "recordings/event_source.hpp"

namespace x7 {

// True when the recorded game ended by itself: played through, it asks for no key beyond
// its recording. A game this version does not play as recorded (another version's) is not
// one to go on with either.
bool game_ended(RecordedEvents events);

// Writes the recorded game whose events `events` gives to fd as an asciicast; the errno of
// the first write that failed, or 0.
int write_cast(int fd, RecordedEvents events);

}  // namespace x7
