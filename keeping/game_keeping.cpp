/*
 * Chooses where one run's game and its log of missions go. prepare_keeping looks at the record
 * folder first, then at whether the run is kept at all, and last at the state folder. Old games
 * are pruned before the new file is made, and a failure comes back as text in `refusal` or
 * `problem`.
 */
#include "keeping/game_keeping.hpp"

#include <cstdlib>

namespace x7 {

std::string history_path(const std::string& folder) { return in_folder(folder, "history.tsv"); }

StateFolder games_folder(const std::optional<std::string>& record_dir) {
    if (record_dir) return StateFolder{*record_dir, {}};
    return state_folder();
}

GameKeeping prepare_keeping(const std::optional<std::string>& record_dir, bool kept,
                            const FolderKeeping& folder_keeping) {
    GameKeeping keeping;
#if defined(__wasi__)
    // The page keeps the games itself; the log of missions is the file its host names.
    const char* log = std::getenv("X7_HISTORY_FILE");
    if (log != nullptr && log[0] == '/') keeping.history = log;
#endif
    if (record_dir) {
        keeping.refusal = check_game_folder(*record_dir);
        if (keeping.refusal.empty()) {
            if (folder_keeping.newest) {
                // The new game counts among the newest: with 5 to keep, 4 old ones stay. Testing
                // for 0 first stops the unsigned subtraction from wrapping to a huge count.
                prune_games(*record_dir,
                            *folder_keeping.newest > 0 ? *folder_keeping.newest - 1 : 0);
            }
            keeping.game = create_game_file(*record_dir, folder_keeping.player);
            keeping.refusal = keeping.game.problem;
        }
        if (!keeping.refusal.empty()) {
            keeping.refusal = "--record-dir: " + keeping.refusal;
        } else {
            keeping.history = history_path(*record_dir);
        }
        return keeping;
    }
    if (!kept) return keeping;
    const StateFolder folder = state_folder();
    keeping.problem = folder.path.empty() ? folder.problem : make_state_folder(folder.path);
    if (!keeping.problem.empty()) return keeping;
    keeping.history = history_path(folder.path);
    prune_games(folder.path, games_kept - 1);  // room for this one
    keeping.game = create_game_file(folder.path);
    // The log path stays set here, so missions can be logged even when the game has no file.
    if (keeping.game.fd < 0) keeping.problem = keeping.game.problem;
    return keeping;
}

}  // namespace x7
