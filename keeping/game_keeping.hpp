// Where a run keeps its game, decided before the screen is touched: every game into the
// folder of --record-dir, and nothing into the state folder; else, for a person at a
// terminal, into the state folder, whose oldest games beyond the newest 100 are removed
// first. The log of missions stands beside the games, in either folder. Pipes keep nothing
// but what --record-dir asks for. Built for WebAssembly the page keeps the games itself,
// and the log of missions is the file that the host names in X7_HISTORY_FILE, if it names
// one.
#pragma once

#include <optional>
#include <string>

#include "keeping/game_folder.hpp"

namespace x7 {

struct GameKeeping {
    NewGameFile game;     // the file the game is recorded into; fd below 0 for none
    std::string history;  // the log of missions that the game's missions are added to, or ""
    std::string problem;  // why the state folder keeps nothing this time, told after the game
    std::string refusal;  // why the folder of --record-dir takes no game: the run is refused
};

// How a host keeps each game of --record-dir: the player's name in the file's name, and only
// the newest games (with this one) when `newest` is set; by default every game is kept.
struct FolderKeeping {
    std::string player;
    std::optional<std::size_t> newest;
};

// `kept` is true when the state folder keeps this run's game (a person at a terminal, and
// not --no-keep).
GameKeeping prepare_keeping(const std::optional<std::string>& record_dir, bool kept,
                            const FolderKeeping& folder = {});

// The log of missions in a folder of games.
std::string history_path(const std::string& folder);

// The folder of games that --history lists and --resume looks in: the one of --record-dir,
// else the state folder (its path empty, and its problem set, when there is none).
StateFolder games_folder(const std::optional<std::string>& record_dir);

}  // namespace x7
