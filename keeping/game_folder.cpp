#include "keeping/game_folder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "devices/posix_io.hpp"
#include "recordings/recording_file.hpp"

namespace x7 {

namespace {

#if defined(_WIN32)
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

constexpr std::string_view game_suffix = ".x7rec";
// "2026-12-24T23-59-01Z-": a digit at every 0, the rest as it stands.
constexpr std::string_view game_prefix_shape = "0000-00-00T00-00-00Z-";

bool is_game_name(std::string_view name) {
    if (name.size() <= game_prefix_shape.size() + game_suffix.size()) return false;
    if (!name.ends_with(game_suffix)) return false;
    for (std::size_t i = 0; i < game_prefix_shape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (game_prefix_shape[i] == '0' ? !digit : name[i] != game_prefix_shape[i]) return false;
    }
    return true;
}

}  // namespace

std::string in_folder(const std::string& folder, std::string_view name) {
    const bool ends_in_separator =
        !folder.empty() && (folder.back() == separator || folder.back() == '/');
    return folder + (ends_in_separator ? "" : std::string(1, separator)) + std::string(name);
}

namespace {

std::string named(const std::string& path) { return "the folder '" + path + "'"; }

bool exists(const std::string& path) {
    posix_io::FileStatus status;
    return posix_io::path_status(path.c_str(), status, false) == 0;  // a dangling link too
}

bool is_folder(const std::string& path) {
    posix_io::FileStatus status;
    return posix_io::path_status(path.c_str(), status) == 0 &&
           status.kind == posix_io::FileStatus::Kind::folder;
}

// The folder at `path` made, or one there already: empty, else why not.
std::string made_folder(const std::string& path, bool own) {
    const int error = posix_io::make_folder(path.c_str(), own);
    if (error == 0 || error == EEXIST) return {};
    return "cannot make " + named(path) + ": " + std::strerror(error);
}

}  // namespace

StateFolder state_folder() {
    StateFolder folder;
#if defined(__wasi__)
    // The page keeps its own history of missions.
#elif defined(_WIN32)
    const char* local = std::getenv("LOCALAPPDATA");
    if (local != nullptr && *local != '\0') {
        folder.path = std::string(local) + "\\x7bomber";
    } else {
        folder.problem = "LOCALAPPDATA is not set";
    }
#else
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
        folder.path = std::string(state) + "/x7bomber";
    } else if (home != nullptr && home[0] == '/') {
        folder.path = std::string(home) + "/.local/state/x7bomber";
    } else {
        folder.problem = "neither XDG_STATE_HOME nor HOME is an absolute path";
    }
#endif
    return folder;
}

std::string make_state_folder(const std::string& path) {
    // Each missing folder from the top down (a drive's root stands already); the ones above
    // the game's own are the usual folders of a home (~/.local/state), readable by others
    // as they usually are.
    for (std::size_t at = path.find(separator, 1); at != std::string::npos;
         at = path.find(separator, at + 1)) {
        const std::string above = path.substr(0, at);
        if (is_folder(above)) continue;
        if (std::string problem = made_folder(above, false); !problem.empty()) return problem;
    }
    if (std::string problem = made_folder(path, true); !problem.empty()) return problem;
    return check_game_folder(path);
}

std::string check_game_folder(const std::string& path) {
    posix_io::FileStatus status;
    if (const int error = posix_io::path_status(path.c_str(), status); error != 0) {
        return "cannot use " + named(path) + ": " + std::strerror(error);
    }
    if (status.kind != posix_io::FileStatus::Kind::folder) return "'" + path + "' is not a folder";
    if (const int error = posix_io::check_folder_writable(path.c_str()); error != 0) {
        return "cannot write in " + named(path) + ": " + std::strerror(error);
    }
    return {};
}

std::string game_file_name(std::time_t utc, long process, int attempt, std::string_view player) {
    char stamp[32] = "1970-01-01T00-00-00Z";
    if (const std::tm* t = std::gmtime(&utc)) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", t);
    }
    std::string name = std::string(stamp) + "-" + std::to_string(process);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    if (!player.empty()) name += "." + std::string(player);
    return name + std::string(game_suffix);
}

std::string_view game_player(std::string_view name) {
    if (!is_game_name(name)) return {};
    name.remove_suffix(game_suffix.size());
    const std::size_t dot = name.find('.', game_prefix_shape.size());
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

NewGameFile create_game_file(const std::string& folder, std::string_view player) {
    NewGameFile game;
    const std::time_t now = std::time(nullptr);
    // Another game of this process, or of one before it with the same number, took the
    // name in this second: the next one is tried, up to a bound that only a folder full of
    // such names reaches.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        game.path = in_folder(folder, game_file_name(now, posix_io::process_id(), attempt, player));
        CreatedRecording created = create_recording(game.path);
        if (created.fd >= 0) {
            game.fd = created.fd;
            return game;
        }
        if (!exists(game.path)) {
            game.problem = std::move(created.problem);
            return game;
        }
    }
    game.problem = "no free name for a new game in " + named(folder);
    return game;
}

int open_to_hold(const std::string& path) {
    return posix_io::open_file(path.c_str(), posix_io::Opening::read);
}

std::vector<std::string> kept_games(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be read keeps no games that can be found.
    posix_io::folder_names(folder.c_str(), names);
    std::erase_if(names, [](const std::string& name) { return !is_game_name(name); });
    // By the second each began, then the shorter name first (the first try, and a smaller
    // process number).
    const auto order = [](const std::string& name) {
        return std::tuple(std::string_view(name).substr(0, game_prefix_shape.size()), name.size(),
                          std::string_view(name));
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
    for (std::string& name : names) name = in_folder(folder, name);
    return names;
}

void prune_games(const std::string& folder, std::size_t keep) {
    const std::vector<std::string> games = kept_games(folder);
    if (games.size() <= keep) return;
    for (std::size_t i = 0; i < games.size() - keep; ++i) {
        // A game still in play elsewhere stays, however old.
        const int fd = open_to_hold(games[i]);
        if (fd < 0) continue;
        if (!recording_in_progress(fd)) posix_io::remove_file(games[i].c_str());
        posix_io::close_file(fd);
    }
}

}  // namespace x7
