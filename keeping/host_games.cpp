/*
 * Lists, prunes and describes the games and missions that lie in the folders of a host's players.
 * player_folders names those folders, and the gathering of missions, the listing of running games
 * and the pruning to a byte limit all walk its result. Nothing is kept in memory between calls: a
 * game's start and process come from its file name, and its terminal's size from a small hidden
 * file beside it. That file and its recording are matched by the process number both names carry.
 * Windows and WASI builds leave the whole body out.
 */
#include "keeping/host_games.hpp"

#if !defined(_WIN32) && !defined(__wasi__)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "devices/posix_io.hpp"
#include "keeping/game_folder.hpp"
#include "keeping/game_keeping.hpp"
#include "keeping/history_format.hpp"
#include "keeping/mission_history.hpp"
#include "keeping/players.hpp"
#include "recordings/recorded_games.hpp"
#include "recordings/recording_file.hpp"

namespace x7 {

namespace {

// The UTC time of a game's name, "2026-12-24T23-59-01Z-...".
std::time_t started_at(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    std::tm t{};
    // The stamp up to its Z is 20 characters, so a shorter name cannot hold one.
    if (name.size() < 20 ||
        std::sscanf(name.c_str(), "%4d-%2d-%2dT%2d-%2d-%2dZ", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec) != 6) {
        return 0;
    }
    // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. timegm then
    // takes the fields as UTC, where mktime would shift them by the host's own time zone.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return ::timegm(&t);
}

// The process of a game's name, "2026-12-24T23-59-01Z-4711[-2][.ace].x7rec"; 0 for none.
long process_of(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    constexpr std::size_t stamp = 21;  // "2026-12-24T23-59-01Z-"
    long process = 0;
    // Stops at the first character that is not a digit, so "4711-2.ace.x7rec" after the stamp
    // gives 4711. A name no longer than the stamp never enters the loop and gives 0.
    for (std::size_t i = stamp; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        // Tested before the multiplication: at most 100,000,000 goes on, so the result is at most
        // 1,000,000,009 and fits a long of 32 bits too.
        if (process > 100'000'000) return 0;
        process = process * 10 + (name[i] - '0');
    }
    return process;
}

// The size kept beside a game, "80x24"; both 0 when there is none, or it does not read.
std::pair<int, int> terminal_size(const std::string& folder, long process) {
    const int fd = posix_io::open_file(terminal_size_path(folder, process).c_str(),
                                       posix_io::Opening::read_not_linked);
    if (fd < 0) return {0, 0};
    // Zeroed, and read one byte short of its size, so that sscanf finds the end of the string.
    char text[32] = {};
    const posix_io::ReadResult read = posix_io::read_some(fd, text, sizeof text - 1, 0);
    posix_io::close_file(fd);
    int columns = 0, rows = 0;
    char end = 0;
    // The line end must be there as the third item: "80x24" without it gives two items and is
    // refused, as a text cut short would be. With %4d a number of five digits fails as well, since
    // the next character is then not the one expected.
    if (read.status != posix_io::ReadResult::Status::data ||
        std::sscanf(text, "%4dx%4d%c", &columns, &rows, &end) != 3 || end != '\n' || columns <= 0 ||
        rows <= 0) {
        return {0, 0};
    }
    return {columns, rows};
}

// The false asks about the path itself, so a link that points to a folder does not count as one.
bool is_folder(const std::string& path) {
    posix_io::FileStatus status;
    return posix_io::path_status(path.c_str(), status, false) == 0 &&
           status.kind == posix_io::FileStatus::Kind::folder;
}

}  // namespace

std::vector<FlownMission> host_missions(const std::string& dir) {
    std::vector<FlownMission> missions;
    for (const PlayerFolder& folder : player_folders(dir)) {
        if (folder.player == "guest") continue;
        // A log that does not exist yet reads as empty text, so its player simply adds no
        // missions.
        const HistoryText log = read_history(history_path(folder.path));
        std::string_view text = log.text;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::optional<HistoryEntry> entry = read_history_line(text.substr(0, end));
            // The last line may lack its line end, and then find gives npos. Adding 1 to that
            // would wrap to 0, remove nothing and loop for ever, so the whole rest is taken off
            // instead.
            text.remove_prefix(end == text.npos ? text.size() : end + 1);
            if (!entry) continue;
            // The entry's fields are views into log.text, which goes at the end of this round, so
            // they are copied. The numbers also need the copies because strtod and atoi want a
            // terminated string; read_history_line has already made sure that they are digits.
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

// The folder "/srv/ann" and process 4711 give "/srv/ann/.4711.terminal".
// remove_stale_terminal_sizes takes names of this form apart, so the two must change together.
std::string terminal_size_path(const std::string& folder, long process) {
    return folder + "/." + std::to_string(process) + ".terminal";
}

bool write_terminal_size(const std::string& folder, long process, int columns, int rows) {
    const std::string path = terminal_size_path(folder, process);
    const std::string draft = path + ".new";
    // A draft left by an earlier writer would make the create below fail.
    posix_io::remove_file(draft.c_str());
    // A new file only, so never one that a link of that name points to.
    const int fd = posix_io::open_file(draft.c_str(), posix_io::Opening::create, 0640);
    if (fd < 0) return false;
    const int error =
        posix_io::write_all(fd, std::to_string(columns) + "x" + std::to_string(rows) + "\n");
    posix_io::close_file(fd);
    // The rename is tried only after a complete write, so a reader finds the old size or the new
    // one, not half of one.
    if (error == 0 && posix_io::rename_file(draft.c_str(), path.c_str()) == 0) return true;
    posix_io::remove_file(draft.c_str());
    return false;
}

void remove_stale_terminal_sizes(const std::string& folder) {
    constexpr std::time_t stale_seconds = 60;
    std::vector<long> playing;
    // The processes still playing are gathered first; their sizes are kept below however old they
    // are.
    for (const RecordedGame& game : list_recorded_games(folder).games) {
        if (game.in_progress) playing.push_back(process_of(game.path));
    }
    std::vector<std::string> names;
    if (posix_io::folder_names(folder.c_str(), names) != 0) return;
    const std::int64_t now_ns = static_cast<std::int64_t>(std::time(nullptr)) * 1'000'000'000;
    for (const std::string& file : names) {
        // ".4711.terminal", or its draft ".4711.terminal.new": the digits, and nothing else.
        std::string_view name = file;
        if (!name.starts_with('.')) continue;
        name.remove_prefix(1);
        const std::size_t digits = name.find_first_not_of("0123456789");
        // Passes over names without digits, names of digits alone, and more than nine digits,
        // which keeps the number within any long.
        if (digits == 0 || digits == std::string_view::npos || digits > 9) continue;
        const std::string_view rest = name.substr(digits);
        if (rest != ".terminal" && rest != ".terminal.new") continue;
        const long process = std::strtol(std::string(name.substr(0, digits)).c_str(), nullptr, 10);
        // Only a finished size is spared for a running game. A draft matters just for the moment
        // of writing, so an old one goes even while its game is played.
        if (rest == ".terminal" &&
            std::find(playing.begin(), playing.end(), process) != playing.end()) {
            continue;
        }
        const std::string path = in_folder(folder, file);
        posix_io::FileStatus status;
        if (posix_io::path_status(path.c_str(), status, false) == 0 &&
            status.kind != posix_io::FileStatus::Kind::folder &&
            now_ns - status.modified_ns >= stale_seconds * 1'000'000'000LL) {
            posix_io::remove_file(path.c_str());
        }
    }
}

std::int64_t prune_host_games(const std::string& dir, std::int64_t cap_bytes,
                              std::size_t each_kept) {
    struct Kept {
        std::string path;
        std::int64_t size;
    };
    std::vector<Kept> guests, players;  // each oldest first
    std::int64_t total = 0;
    for (const PlayerFolder& folder : player_folders(dir)) {
        // The folders are the host's own: one that is a link is no folder of games.
        if (!is_folder(folder.path)) continue;
        std::vector<Kept> games;
        for (std::string& path : kept_games(folder.path)) {
            posix_io::FileStatus status;
            if (posix_io::path_status(path.c_str(), status, false) != 0 ||
                status.kind != posix_io::FileStatus::Kind::regular) {
                continue;
            }
            // Every regular game counts, also those that may not be removed, so the total returned
            // can still be above the cap.
            total += status.size;
            games.push_back({std::move(path), status.size});
        }
        if (folder.player == "guest") {
            guests = std::move(games);
        } else if (games.size() > each_kept) {
            // Relies on the games being oldest first: with five games and each_kept 3, the first
            // two stay in the list as candidates for removal.
            games.resize(games.size() - each_kept);  // the newest few are never removed here
            players.insert(players.end(), std::make_move_iterator(games.begin()),
                           std::make_move_iterator(games.end()));
        }
    }
    if (total <= cap_bytes) return total;
    // The players' games by when they began, whoever's they are (the name starts with it).
    const auto began = [](const Kept& game) {
        const std::string_view name = std::string_view(game.path).substr(game.path.rfind('/') + 1);
        // The 21 characters of the stamp decide first. Within the same second the shorter name
        // comes first, so process 999 precedes 1000, which plain text order would turn round.
        return std::tuple(name.substr(0, 21), name.size(), name);
    };
    std::stable_sort(players.begin(), players.end(),
                     [&](const Kept& a, const Kept& b) { return began(a) < began(b); });
    for (const std::vector<Kept>* games : {&guests, &players}) {
        for (const Kept& game : *games) {
            // Asked before each removal, so no more goes than is needed: with a cap of 100 and a
            // total of 140, guests' games of 30 and 20 bytes go, leaving 90, and the next game
            // stays.
            if (total <= cap_bytes) return total;
            // A game still in play stays, however old.
            const int fd = open_to_hold(game.path);
            if (fd < 0) continue;
            // The total falls only when the file was really removed, so a failed removal leads on
            // to the next candidate and the result still counts what is kept.
            if (!recording_in_progress(fd) && posix_io::remove_file(game.path.c_str()) == 0) {
                total -= game.size;
            }
            posix_io::close_file(fd);
        }
    }
    return total;
}

// The empty name gives the folder that holds the players' folders; player_folders puts names
// straight after the same path.
bool is_host_folder(const std::string& dir) { return is_folder(player_folder(dir, "")); }

std::vector<PlayerFolder> player_folders(const std::string& dir) {
    std::vector<PlayerFolder> folders;
    const std::string players = player_folder(dir, "");
    std::vector<std::string> names;
    posix_io::folder_names(players.c_str(), names);
    for (const std::string& entry : names) {
        // Only a name of the rule, as it is kept, is a player's folder.
        const std::optional<std::string> name = player_name(entry);
        if (name && *name == entry) folders.push_back({*name, players + *name});
    }
    std::sort(folders.begin(), folders.end(),
              [](const PlayerFolder& a, const PlayerFolder& b) { return a.player < b.player; });
    // Added after the sort so that the guests come last, and without a look at the disk, so the
    // list is never empty. The callers know this entry by the name "guest".
    folders.push_back({"guest", guests_folder(dir)});
    return folders;
}

std::vector<HostGame> games_in_progress(const std::string& dir) {
    std::vector<HostGame> games;
    for (const PlayerFolder& folder : player_folders(dir)) {
        for (const RecordedGame& game : list_recorded_games(folder.path).games) {
            if (!game.in_progress) continue;
            // The process number in the recording's name leads to the size file; without a
            // readable one both numbers are 0.
            const auto [columns, rows] = terminal_size(folder.path, process_of(game.path));
            games.push_back({folder.player, game.path, started_at(game.path), game.modified_ns,
                             true, columns, rows});
        }
    }
    std::sort(games.begin(), games.end(), [](const HostGame& a, const HostGame& b) {
        // Equal times are settled by the path, which keeps the order the same from one call to the
        // next.
        return a.modified_ns != b.modified_ns ? a.modified_ns > b.modified_ns : a.path > b.path;
    });
    return games;
}

}  // namespace x7

#endif
