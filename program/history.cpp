// --history: the log of missions of the folder of games, listed (keeping/history_format).
#include <cstddef>
#include <string>

#include "devices/device_choice.hpp"
#include "keeping/game_keeping.hpp"
#include "keeping/history_format.hpp"
#include "keeping/mission_history.hpp"
#include "program/messages.hpp"
#include "program/modes.hpp"

namespace x7::mode {

// Resolves the games folder, reads its log and prints the listing, stopping with a message and
// status 1 at the first step that fails.
int history(const CommandLine& line) {
    const StateFolder folder = games_folder(line.record_dir);
    // An empty path means no folder, whether or not a problem came with it.
    if (folder.path.empty()) {
        say("no missions are kept here: " +
            (folder.problem.empty() ? std::string("no state folder") : folder.problem));
        return 1;
    }
    const HistoryText history = read_history(history_path(folder.path));
    if (!history.problem.empty()) {
        say(history.problem);
        return 1;
    }
    // The listing is a temporary, so its pointer is valid only during this call.
    return write_out(list_history(history.text, folder.path, output_columns()).c_str());
}

}  // namespace x7::mode
