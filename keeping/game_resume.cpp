/*
 * Finds the newest kept game that a resume may take up, and removes its old file afterwards.
 * newest_unended_game walks the folder backwards and tests the name, then the size and the hold,
 * and last the replay through `ended`, which costs the most.
 */
#include "keeping/game_resume.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "devices/posix_io.hpp"
#include "keeping/game_folder.hpp"
#include "recordings/recording_file.hpp"

namespace x7 {

namespace {

// A cap of 0 or less sets no limit; under a real cap, a file whose status cannot be read is passed
// over.
bool below_cap(int fd, std::int64_t cap_bytes) {
    posix_io::FileStatus status;
    return cap_bytes <= 0 || (posix_io::file_status(fd, status) == 0 && status.size < cap_bytes);
}

}  // namespace

std::optional<UnendedGame> newest_unended_game(const std::string& folder,
                                               const std::function<bool(RecordedEvents)>& ended,
                                               const ResumeRule& rule) {
    const std::vector<std::string> games = kept_games(folder);
    for (auto game = games.rbegin(); game != games.rend(); ++game) {
        // Without a separator, find_last_of gives npos, and adding 1 wraps to 0, so the whole path
        // is taken as the name.
        if (!rule.player.empty() && game_player(std::string_view(*game).substr(
                                        game->find_last_of("/\\") + 1)) != rule.player) {
            continue;
        }
        const int fd = open_to_hold(*game);
        if (fd < 0) continue;
        if (below_cap(fd, rule.cap_bytes) && hold_game(fd)) {
            LoadedRecording judged = load_recording(*game);
            if (judged.problem.empty()) {
                RecordingFile& file = *judged.file;
                if (!ended([&file] { return file.next(); })) {
                    // Read again from its start for the replay, in as little memory.
                    LoadedRecording replayed = load_recording(*game);
                    if (replayed.problem.empty()) {
                        // The descriptor stays open on this path alone: the caller now owns it,
                        // and closes it when done. Every other path closes it below.
                        return UnendedGame{*game, std::move(replayed), fd};
                    }
                }
            }
        }
        posix_io::close_file(fd);
    }
    return std::nullopt;
}

std::string remove_resumed_game(const std::string& path) {
    const int error = posix_io::remove_file(path.c_str());
    // A file already gone counts as removed, so calling this twice does no harm.
    if (error == 0 || error == ENOENT) return {};
    return "cannot remove the resumed game's old file '" + path + "': " + std::strerror(error) +
           " (a later --resume may find it again)";
}

}  // namespace x7
