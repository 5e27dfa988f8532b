// The games of a host's players, in their folders (keeping/players): each player's own,
// and the guests'. The player of a game is its folder's name, which the registry's rule
// made; a guest's is "guest".
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "keeping/hall_of_fame.hpp"

namespace x7 {

struct HostGame {
    std::string player;            // the name, or "guest"
    std::string path;              // the recording
    std::time_t started = 0;       // when it began, from its name (UTC); 0 when not known
    std::int64_t modified_ns = 0;  // when its last line was written
    bool in_progress = false;      // its game still runs
    int columns = 0, rows = 0;     // its player's terminal; 0 when not known
};

// The folders of the host's games: each player's, then the guests'.
struct PlayerFolder {
    std::string player;
    std::string path;
};
std::vector<PlayerFolder> player_folders(const std::string& dir);

// The games in progress on the host in DIR, the latest written first.
std::vector<HostGame> games_in_progress(const std::string& dir);

// Every mission in the players' logs of missions, for the hall of fame; the guests keep none.
std::vector<FlownMission> host_missions(const std::string& dir);

// The file of the terminal's size of the game of process `process` in `folder`.
std::string terminal_size_path(const std::string& folder, long process);

// Writes the size whole (under another name, then renamed into place); false when it
// could not be.
bool write_terminal_size(const std::string& folder, long process, int columns, int rows);

// Removes the sizes kept in `folder` beside no game in progress, and their drafts, once
// they are a minute old: a lobby killed outright leaves its game's size behind, and a
// younger one may be a game's that is still being made.
void remove_stale_terminal_sizes(const std::string& folder);

// Keeps the games under DIR to `cap_bytes` in all, as each new game begins: while they
// are above it, the oldest guest's game goes first; with no guest's game left, the oldest
// player's game beyond each player's newest `each_kept`, whoever's it is. A game in
// progress (held) stays, and so does every file that is not a game (the logs of missions,
// the keys); only regular files count, and a folder that is a link is passed over.
// The bytes of games kept, once done.
std::int64_t prune_host_games(const std::string& dir, std::int64_t cap_bytes,
                              std::size_t each_kept);

// True when DIR is a host's folder (it has the registry's players folder).
bool is_host_folder(const std::string& dir);

}  // namespace x7
