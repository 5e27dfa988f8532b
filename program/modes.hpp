// The program's modes, one function each, as main() picks them from the command line. Each
// gives the program's exit status: 0 when all went well, 1 when something failed (said on
// standard error), 2 when the run was refused before anything was played.
#pragma once

#include "program/command_line.hpp"

namespace x7::mode {

// A game at the device, recorded for --record and kept in the state folder or the folder
// of --record-dir.
int play(const CommandLine& line);

// The game of --replay, or for --resume the newest kept one that did not end, replayed
// (at its pace on a terminal, at once for --resume) and then played on as play() does.
int replay(const CommandLine& line);

// --watch: a game followed from its recording as it is played, on the watcher's own
// screen; for a folder of recordings the one game in progress there (a choice among them
// when there are several, the latest game when none is). 0 when the watching ended, 1 when
// the recording was damaged or a stream failed, 2 when there was nothing to watch.
int watch(const CommandLine& line);

// --cast: the game of --replay written as an asciicast, and nothing played.
int cast(const CommandLine& line);

// --map: the map of each mission of the game of --replay written as SVG, and nothing
// played; 1 when a later map could not be written or there was no mission.
int map(const CommandLine& line);

// --history: the missions kept in the folder of --record-dir, or else the state folder,
// listed on standard output.
int history(const CommandLine& line);

// --host: the lobby of a host's players, its hall of fame or its web pages (program/host).
int host(const CommandLine& line);

}  // namespace x7::mode
