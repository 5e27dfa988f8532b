// The log of missions played, one line a mission (keeping/history_format), appended as each
// one ends, so that the list of missions stays whole when the oldest games are removed.
#pragma once

#include <string>
#include <string_view>

#include "game/mission_report.hpp"

namespace x7 {

// Adds a line to the log at `path` (made when missing) in one write; the problem as a
// message, empty when it was written.
std::string append_history(const std::string& path, const std::string& line);

// Writes `line` in place of the line of the mission cut off at `cut` in the game recorded
// as `recording` (find_cut_off_line), or adds it when the log has none: a resumed game's
// mission is one line, however often it was cut off. When `line` names another recording
// (the resumed game kept whole in a new file), every line of `recording` names that one
// instead. The problem as a message, empty when it was written; on a failure the log stays
// as it was.
std::string replace_cut_off(const std::string& path, const MissionReport& cut,
                            std::string_view recording, const std::string& line);

struct HistoryText {
    std::string text;     // the log as it stands; empty when there is none yet
    std::string problem;  // why it could not be read, as a message
};
HistoryText read_history(const std::string& path);

}  // namespace x7
