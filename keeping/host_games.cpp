#include "keeping/host_games.hpp"

#if !defined(_WIN32) && !defined(__wasi__)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

#include "keeping/game_keeping.hpp"
#include "keeping/history_format.hpp"
#include "keeping/mission_history.hpp"
#include "keeping/players.hpp"
#include "recordings/recorded_games.hpp"

namespace x7 {

namespace {

// The UTC time of a game's name, "2026-12-24T23-59-01Z-...".
std::time_t started_at(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    std::tm t{};
    if (name.size() < 20 ||
        std::sscanf(name.c_str(), "%4d-%2d-%2dT%2d-%2d-%2dZ", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec) != 6) {
        return 0;
    }
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return ::timegm(&t);
}

bool is_folder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::vector<FlownMission> host_missions(const std::string& dir) {
    std::vector<FlownMission> missions;
    for (const PlayerFolder& folder : player_folders(dir)) {
        if (folder.player == "guest") continue;
        const HistoryText log = read_history(history_path(folder.path));
        std::string_view text = log.text;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::optional<HistoryEntry> entry = read_history_line(text.substr(0, end));
            text.remove_prefix(end == text.npos ? text.size() : end + 1);
            if (!entry) continue;
            missions.push_back({folder.player, std::string(entry->when), std::string(entry->target),
                                std::string(entry->ending),
                                std::strtod(std::string(entry->seconds).c_str(), nullptr),
                                std::string(entry->destroyed),
                                std::atoi(std::string(entry->complexes).c_str()),
                                std::string(entry->recording)});
        }
    }
    return missions;
}

bool is_host_folder(const std::string& dir) { return is_folder(player_folder(dir, "")); }

std::vector<PlayerFolder> player_folders(const std::string& dir) {
    std::vector<PlayerFolder> folders;
    const std::string players = player_folder(dir, "");
    if (DIR* folder = ::opendir(players.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            // Only a name of the rule, as it is kept, is a player's folder.
            const std::optional<std::string> name = player_name(entry->d_name);
            if (name && *name == entry->d_name) folders.push_back({*name, players + *name});
        }
        ::closedir(folder);
    }
    std::sort(folders.begin(), folders.end(),
              [](const PlayerFolder& a, const PlayerFolder& b) { return a.player < b.player; });
    folders.push_back({"guest", guests_folder(dir)});
    return folders;
}

std::vector<HostGame> games_in_progress(const std::string& dir) {
    std::vector<HostGame> games;
    for (const PlayerFolder& folder : player_folders(dir)) {
        for (const RecordedGame& game : list_recorded_games(folder.path).games) {
            if (!game.in_progress) continue;
            games.push_back(
                {folder.player, game.path, started_at(game.path), game.modified_ns, true});
        }
    }
    std::sort(games.begin(), games.end(), [](const HostGame& a, const HostGame& b) {
        return a.modified_ns != b.modified_ns ? a.modified_ns > b.modified_ns : a.path > b.path;
    });
    return games;
}

}  // namespace x7

#endif
