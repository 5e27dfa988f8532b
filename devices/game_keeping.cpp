/*
 * Settles where the history and the game's own file go, and creates that file. Trouble with the
 * state folder is noted in problem; trouble with a given record folder becomes a refusal.
 */
#include "devices/game_keeping.hpp"

#include <cstdlib>

namespace x7 {

std::string history_path(const std::string& folder) { return in_folder(folder, "history.tsv"); }

GameKeeping prepare_keeping(const std::optional<std::string>& record_dir, bool kept) {
    GameKeeping keeping;
    std::string state;
    if (kept) {
        const StateFolder folder = state_folder();
        keeping.problem = folder.problem;
        if (!folder.path.empty()) keeping.problem = make_state_folder(folder.path);
        // An empty state from here on means that there is no state folder to write in, either
        // because none was wanted or because it could not be had.
        if (!folder.path.empty() && keeping.problem.empty()) state = folder.path;
    }
    if (!state.empty()) keeping.history = history_path(state);
#if defined(__wasi__)
    const char* log = std::getenv("X7_HISTORY_FILE");
    if (log != nullptr && log[0] == '/') keeping.history = log;
#endif
    if (record_dir) {
        // The given folder takes the game file only: the history path set above stays as it is.
        keeping.refusal = check_game_folder(*record_dir);
        if (keeping.refusal.empty()) {
            keeping.game = create_game_file(*record_dir);
            keeping.refusal = keeping.game.problem;
        }
        if (!keeping.refusal.empty()) keeping.refusal = "--record-dir: " + keeping.refusal;
        return keeping;
    }
    if (state.empty()) return keeping;
    prune_games(state, games_kept - 1);  // room for this one
    keeping.game = create_game_file(state);
    if (keeping.game.fd < 0) keeping.problem = keeping.game.problem;
    return keeping;
}

}  // namespace x7
