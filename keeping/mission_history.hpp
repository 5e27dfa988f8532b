// The log of missions played, one line a mission, appended as each one ends, so that the
// list of missions stays whole when the oldest games are removed. A line holds six fields
// separated by tabs:
//
//   2026-12-24 23:59:01	MOSCOW	landed	4512	MOSCOW	3
//
// the local date and time the mission ended, the primary target, how it ended (landed,
// crashed, destroyed, fuel, quit), the mission time in whole seconds, the city the bomb
// destroyed (empty for none) and the number of defense complexes destroyed.
#pragma once

#include <ctime>
#include <string>

#include "game/mission_report.hpp"

namespace x7 {

// The log's line for a mission that ended at `when`, with its line end.
std::string history_line(const MissionReport& report, std::time_t when);

// Adds a line to the log at `path` (made when missing) in one write; the problem as a
// message, empty when it was written.
std::string append_history(const std::string& path, const std::string& line);

struct HistoryText {
    std::string text;     // the log as it stands; empty when there is none yet
    std::string problem;  // why it could not be read, as a message
};
HistoryText read_history(const std::string& path);

// The list of missions that `--history` shows, newest last, with the totals, from the text
// of a log; lines that are not a mission's are left out and counted.
std::string list_history(const std::string& log);

}  // namespace x7
