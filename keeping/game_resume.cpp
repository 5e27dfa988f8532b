#include "keeping/game_resume.hpp"

#include <string>
#include <vector>

#include <unistd.h>

#include "devices/posix_io.hpp"
#include "keeping/game_folder.hpp"
#include "recordings/recording_file.hpp"

namespace x7 {

std::optional<UnendedGame> newest_unended_game(const std::string& folder,
                                               const std::function<bool(RecordedEvents)>& ended) {
    const std::vector<std::string> games = kept_games(folder);
    for (auto game = games.rbegin(); game != games.rend(); ++game) {
        const int fd = open_to_hold(*game);
        if (fd < 0) continue;
        if (hold_game(fd)) {
            LoadedRecording judged = load_recording(*game);
            if (judged.problem.empty()) {
                RecordingFile& file = *judged.file;
                if (!ended([&file] { return file.next(); })) {
                    // Read again from its start for the replay, in as little memory.
                    LoadedRecording replayed = load_recording(*game);
                    if (replayed.problem.empty()) {
                        return UnendedGame{*game, std::move(replayed), fd};
                    }
                }
            }
        }
        ::close(fd);
    }
    return std::nullopt;
}

}  // namespace x7
