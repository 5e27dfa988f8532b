// The games recorded in a folder (one file each, as --record-dir makes them) and which of
// them are in progress: a game holds its file's lock for as long as it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace x7 {

struct RecordedGame {
    std::string path;              // the folder's path and the file's name
    std::string name;              // the file's name
    std::int64_t modified_ns = 0;  // when its last line was written, since 1970
    bool in_progress = false;      // its game still runs
};

struct RecordedGames {
    std::vector<RecordedGame> games;  // the most recently written first
    std::vector<std::string> empty;   // the paths of empty files that no game writes
    std::string problem;              // one line naming the folder, when it cannot be read
};

// The files of `dir` that begin as a recording does, and apart the empty ones that no game
// holds (no recording, since a game writes its first line as it makes the file). Hidden
// files, links and anything that is not a regular file are passed over.
RecordedGames list_recorded_games(const std::string& dir);

}  // namespace x7
