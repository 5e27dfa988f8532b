// A recorded game played through without a person and without a terminal: to know whether
// it ended, to write it as an asciicast, and to draw its missions' maps. The whole game
// runs, at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "recordings/event_source.hpp"

namespace x7 {

// True when the recorded game ended by itself: played through, it asks for no key beyond
// its recording. A game this version does not play as recorded (another version's) is not
// one to go on with either.
bool game_ended(RecordedEvents events);

// Writes the recorded game whose events `events` gives as an asciicast to fd, a cast file
// that holds its header already; the errno of the first write that failed, or 0.
int write_cast(int fd, RecordedEvents events);

// The file of mission n's map, for maps asked for as `path`: the first mission's is `path`
// itself, a later one's has "-n" before the extension (game.svg, game-2.svg, game-3.svg).
std::string mission_map_path(const std::string& path, int mission);

// The SVG map of each mission of the recorded game `recording` (a whole recording's text),
// in order; none for a recording that is refused.
std::vector<std::string> game_maps(std::string_view recording);

struct MapsWritten {
    int missions = 0;     // maps written
    std::string problem;  // one line, when one could not be made or written
};
// Writes the map of each mission of the recorded game as SVG, each as the mission ends: the
// first to fd, a new file made for `path`, each later one to a new file of its own named by
// mission_map_path, which never replaces a file. The first problem ends the writing.
MapsWritten write_maps(RecordedEvents events, int fd, const std::string& path);

}  // namespace x7
