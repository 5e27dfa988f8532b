// The folders that keep games: the user's state folder, where a game played on a terminal
// is kept (the newest 100 of them, beside the log of missions), and the folder that
// --record-dir names, which keeps every game. Each game is a recording of its own, a new
// file named by the UTC date and time it began and a unique part:
//
//   2026-12-24T23-59-01Z-4711.x7rec       the game of process 4711
//   2026-12-24T23-59-01Z-4711-2.x7rec     the next free name, when that one was taken
//   2026-12-24T23-59-01Z-4711.ace.x7rec   on a host, the game of the player ace
//
// The names sort as the games began, and no name is ever taken from what a player types.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace x7 {

struct StateFolder {
    std::string path;     // the folder, without a separator at the end; empty when none
    std::string problem;  // why there is none, for the player; empty when the platform keeps none
};

// Where this user's games and missions are kept: $XDG_STATE_HOME/x7bomber, or
// $HOME/.local/state/x7bomber when XDG_STATE_HOME is unset or not an absolute path
// (%LOCALAPPDATA%\x7bomber on Windows). The folder is not made here.
StateFolder state_folder();

// Makes the state folder and the folders above it that are missing (the last one for this
// user alone); the problem as a message, empty when it stands.
std::string make_state_folder(const std::string& path);

// The path of the file `name` in `folder`.
std::string in_folder(const std::string& folder, std::string_view name);

// The problem with a folder to record games into: missing, not a folder, or not writable;
// empty when games can be made in it.
std::string check_game_folder(const std::string& path);

// The name of a game begun at `utc`, for the process `process`, with the unique part
// `attempt` (1 for the first try), and the player's name when there is one (a name of
// the registry's rule, never what was typed).
std::string game_file_name(std::time_t utc, long process, int attempt,
                           std::string_view player = {});

// The player's name in a game's file name ("...-4711.ace.x7rec": "ace"); empty for a game
// that names none.
std::string_view game_player(std::string_view name);

struct NewGameFile {
    int fd = -1;          // open for writing, on the file made just now
    std::string path;     // the folder and the name
    std::string problem;  // one line, when no file was made
};

// Makes the file for a new game in `folder`, named for now; a name that is taken (by a game
// begun in the same second) is never replaced, and the next unique part is tried. The file
// is held (see hold_game) for as long as fd is open.
NewGameFile create_game_file(const std::string& folder, std::string_view player = {});

// The game file at `path` opened to be held or asked about (hold_game,
// recording_in_progress); -1 when it cannot be opened.
int open_to_hold(const std::string& path);

// The games in `folder`, oldest first, as paths; files of other names are not games.
std::vector<std::string> kept_games(const std::string& folder);

// Removes the oldest games in `folder` beyond the newest `keep`; other files stay, and so
// do games that another process holds.
void prune_games(const std::string& folder, std::size_t keep);

inline constexpr std::size_t games_kept = 100;

}  // namespace x7
