// The log of missions played, one line a mission (keeping/history_format), appended as each
// one ends, so that the list of missions stays whole when the oldest games are removed.
#pragma once

#include <string>

namespace x7 {

// Adds a line to the log at `path` (made when missing) in one write; the problem as a
// message, empty when it was written.
std::string append_history(const std::string& path, const std::string& line);

struct HistoryText {
    std::string text;     // the log as it stands; empty when there is none yet
    std::string problem;  // why it could not be read, as a message
};
HistoryText read_history(const std::string& path);

}  // namespace x7
