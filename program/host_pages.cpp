/*
 * Builds the host's static web pages and puts them in place as one folder. write_host_pages
 * gathers the logged missions, fills a draft folder with recordings, maps and the web edition, and
 * lets host_page render the index last, once each mission's links are known. Only then is the
 * draft exchanged with the folder in use, so a failure before that point leaves the old pages as
 * they were. Functions that can fail return a message, and an empty one means success. The file
 * work is built on POSIX systems only, while the page and link text is built everywhere.
 */
#include "program/host_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace x7 {

namespace {

// Three bytes make a 24-bit number, read off as four 6-bit digits from the top. One or two bytes
// left over give two or three digits and no '=' padding: "M" is 77, whose top six bits are 19 (T)
// and whose low two, shifted up, are 16 (Q), so the text is "TQ".
std::string base64url(std::string_view bytes) {
    constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char matter: where char is signed, a byte of 0x80 or more would
        // otherwise widen to a negative value and set bits that belong to its neighbours.
        const std::uint32_t n = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16 |
                                std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text += digits[(n >> shift) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        if (rest == 2) n |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        text += digits[(n >> 18) & 63];
        text += digits[(n >> 12) & 63];
        if (rest == 2) text += digits[(n >> 6) & 63];
    }
    return text;
}

// A raw deflate stream of stored blocks: each a header byte (the last block's first bit
// set, type 00), the block's length and its complement (16 bits each, least significant
// first), and the bytes as they are.
std::string stored_deflate(std::string_view bytes) {
    // The largest length a block's 16-bit field can hold. A recording of 65536 bytes therefore
    // takes two blocks, of 65535 bytes and of 1.
    constexpr std::size_t block_most = 65535;
    std::string stream;
    std::size_t at = 0;
    // The body runs once even for empty input, since a stream needs a last block: the result is
    // then 01 00 00 ff ff.
    do {
        const std::size_t size = std::min(block_most, bytes.size() - at);
        const bool last = at + size == bytes.size();
        stream += static_cast<char>(last ? 1 : 0);
        stream += static_cast<char>(size & 0xff);
        stream += static_cast<char>(size >> 8);
        stream += static_cast<char>(~size & 0xff);
        stream += static_cast<char>((~size >> 8) & 0xff);
        stream.append(bytes.substr(at, size));
        at += size;
    } while (at < bytes.size());
    return stream;
}

// Both kinds of quote are escaped too, so the result can stand inside an attribute, as in links,
// as well as between tags.
std::string escaped(std::string_view text) {
    std::string html;
    for (char c : text) {
        switch (c) {
            case '&': html += "&amp;"; break;
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '"': html += "&quot;"; break;
            case '\'': html += "&#39;"; break;
            default:
                // The log's texts are printable ASCII; anything else is not shown.
                if (c >= ' ' && c <= '~') html += c;
        }
    }
    return html;
}

std::string cell(std::string_view text, bool number = false) {
    return std::string(number ? "<td class=\"n\">" : "<td>") + escaped(text) + "</td>";
}

// The fraction is cut off, not rounded: 59.9 gives "59 s".
std::string seconds_text(double seconds) {
    return std::to_string(static_cast<long long>(seconds)) + " s";
}

// The links of a mission's row: its replay, and its recording.
std::string links(const ListedMission& listed) {
    std::string html = "<td>";
    if (!listed.link.empty()) html += "<a href=\"" + escaped(listed.link) + "\">replay</a> ";
    if (!listed.game.empty()) {
        html += "<a href=\"games/" + escaped(listed.game) + "\" download>recording</a>";
    }
    if (!listed.map.empty()) html += " <a href=\"maps/" + escaped(listed.map) + "\">map</a>";
    return html + "</td>";
}

// `first` goes in as raw HTML, so it must be a finished cell or empty. The table of the best
// missions passes the rank there, and the recent one passes nothing.
std::string mission_row(const ListedMission& listed, const std::string& first) {
    const FlownMission& m = listed.mission;
    return "<tr>" + first + cell(m.player) + cell(m.when) + cell(m.target) + cell(m.ending) +
           cell(seconds_text(m.seconds), true) + cell(m.destroyed.empty() ? "-" : m.destroyed) +
           cell(std::to_string(m.complexes), true) + links(listed) + "</tr>\n";
}

// The caller opens the row, with a column of its own if it needs one; these headings close it.
// Their order must match the cells of mission_row.
const std::string mission_headings =
    "<th>Player</th><th>Ended</th><th>Target</th><th>Ending</th><th>Time</th>"
    "<th>Bombed</th><th>Complexes</th><th>Game</th></tr>\n";

}  // namespace

// Stored blocks add 5 bytes each and base64url turns 3 bytes into 4 digits, so a link is about a
// third longer than its recording: 65536 bytes become 65546 in the stream and 87395 digits.
std::string replay_link(std::string_view recording) {
    return "x7bomber.html#game=" + base64url(stored_deflate(recording));
}

std::string host_page(const std::vector<ListedMission>& listed) {
    std::vector<FlownMission> missions;
    for (const ListedMission& m : listed) missions.push_back(m.mission);
    // Leads from a ranked mission back to its entry, and so to its links, by player and time of
    // ending. The result of the search is used unchecked: this relies on best_missions giving back
    // missions out of the list it was handed.
    const auto listing = [&](const FlownMission& m) -> const ListedMission& {
        return *std::find_if(listed.begin(), listed.end(), [&](const ListedMission& l) {
            return l.mission.player == m.player && l.mission.when == m.when;
        });
    };
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>X-7 bomber: hall of fame</title>\n<style>\n"
        "body { font-family: monospace; margin: 1em auto; max-width: 60em; padding: 0 1em; }\n"
        "table { border-collapse: collapse; margin-bottom: 2em; }\n"
        "th, td { padding: 0.2em 0.6em; text-align: left; }\n"
        "td.n { text-align: right; }\n</style>\n</head>\n<body>\n"
        "<h1>X-7 bomber: hall of fame</h1>\n"
        "<p>A mission ranks when its bomb destroyed a city and the X7 landed; then the primary "
        "target first, more defense complexes destroyed, the shorter mission, the earlier "
        "one.</p>\n<h2>The best missions</h2>\n";
    const std::vector<FlownMission> best = best_missions(missions);
    if (best.empty()) {
        html += "<p>No mission has destroyed a city and landed yet.</p>\n";
    } else {
        html += "<table id=\"best\">\n<tr><th>#</th>" + mission_headings;
        for (std::size_t i = 0; i < best.size() && i < hall_missions_shown; ++i) {
            html += mission_row(listing(best[i]), cell(std::to_string(i + 1), true));
        }
        html += "</table>\n";
    }
    html += "<h2>The players</h2>\n";
    if (missions.empty()) {
        html += "<p>No missions flown yet.</p>\n";
    } else {
        html +=
            "<table id=\"players\">\n<tr><th>Player</th><th>Home with a city</th>"
            "<th>Best</th><th>Missions</th></tr>\n";
        for (const PlayerRecord& r : player_records(missions)) {
            // A best of 0 stands for a player with no ranked mission and is shown as "-".
            html += "<tr>" + cell(r.player) + cell(std::to_string(r.ranked), true) +
                    cell(r.best == 0 ? "-" : "#" + std::to_string(r.best), true) +
                    cell(std::to_string(r.missions), true) + "</tr>\n";
        }
        html += "</table>\n";
    }
    html += "<h2>Recent missions</h2>\n";
    // Pointers are sorted rather than entries, which leaves `listed` in its own order. Missions
    // with equal times keep that order, since the sort is stable, and the cut to
    // recent_missions_shown must follow the sort to keep the newest.
    std::vector<const ListedMission*> recent;
    for (const ListedMission& m : listed) recent.push_back(&m);
    std::stable_sort(recent.begin(), recent.end(),
                     [](const ListedMission* a, const ListedMission* b) {
                         return a->mission.when > b->mission.when;
                     });
    if (recent.size() > recent_missions_shown) recent.resize(recent_missions_shown);
    if (recent.empty()) {
        html += "<p>None yet.</p>\n";
    } else {
        html += "<table id=\"recent\">\n<tr>" + mission_headings;
        for (const ListedMission* m : recent) html += mission_row(*m, "");
        html += "</table>\n";
    }
    return html + "</body>\n</html>\n";
}

}  // namespace x7

#if !defined(_WIN32) && !defined(__wasi__)

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "devices/posix_io.hpp"
#include "keeping/host_games.hpp"
#include "keeping/players.hpp"
#include "program/silent_replays.hpp"

namespace x7 {

namespace {

// The default argument reads errno at the moment of the call, so a caller that leaves it out must
// call straight after the step that failed. Callers that have closed a file in between pass the
// error they saved.
std::string failure(const std::string& what, const std::string& path, int error = errno) {
    return what + " '" + path + "': " + std::strerror(error);
}

// The whole of a regular file, or nullopt.
std::optional<std::string> whole_file(const std::string& path) {
    const int fd = posix_io::open_file(path.c_str(), posix_io::Opening::read_not_linked);
    if (fd < 0) return std::nullopt;
    posix_io::FileStatus status;
    // The kind is asked of the open descriptor, not of the path, so the file that was checked is
    // the one read, even if the name is given to another file meanwhile.
    if (posix_io::file_status(fd, status) != 0 ||
        status.kind != posix_io::FileStatus::Kind::regular) {
        posix_io::close_file(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const posix_io::ReadResult read = posix_io::read_some(fd, buffer, sizeof buffer, 0);
        if (read.status != posix_io::ReadResult::Status::data) break;
        text.append(buffer, read.size);
    }
    posix_io::close_file(fd);
    return text;
}

// Returns an empty string on success, otherwise the first error met. The bytes are synced before
// the close, so a draft that gets as far as taking OUT's place has its files' contents flushed.
std::string write_new_file(const std::string& path, std::string_view bytes) {
    const int fd = posix_io::open_file(path.c_str(), posix_io::Opening::create, 0644);
    if (fd < 0) return failure("cannot write", path);
    int error = posix_io::write_all(fd, bytes);
    if (error == 0) error = posix_io::sync_file(fd);
    posix_io::close_file(fd);
    if (error != 0) return failure("cannot write", path, error);
    return {};
}

// Removes a folder this program wrote: its games, its two pages, then itself. Anything
// else in it stays, and the folder with it.
void remove_written(const std::string& folder) {
    // Only files with these endings are deleted from the inner folders. The order counts as well:
    // files, inner folders, pages, then the folder, because a folder can be removed only when
    // empty.
    const std::pair<const char*, const char*> written[] = {{"/games", ".x7rec"}, {"/maps", ".svg"}};
    for (const auto& [inner, ending] : written) {
        const std::string files = folder + inner;
        std::vector<std::string> names;
        posix_io::folder_names(files.c_str(), names);
        for (const std::string& name : names) {
            if (name.ends_with(ending)) posix_io::remove_file((files + "/" + name).c_str());
        }
        posix_io::remove_folder(files.c_str());
    }
    for (const char* page : {"/index.html", "/x7bomber.html"}) {
        posix_io::remove_file((folder + page).c_str());
    }
    posix_io::remove_folder(folder.c_str());
}

// The drafts beside OUT ("OUT.new-4711") that runs killed before their rename left, once
// they are an hour old: a younger one may be another run's, still being written. A name
// that is not a folder itself (a link to one) is left alone.
void remove_stale_drafts(const std::string& out) {
    constexpr std::time_t stale_seconds = 3600;
    const std::size_t slash = out.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : out.substr(0, slash + 1);
    // For OUT "/srv/web" the prefix is "web.new-".
    const std::string prefix = out.substr(slash == std::string::npos ? 0 : slash + 1) + ".new-";
    std::vector<std::string> names;
    if (posix_io::folder_names(parent.c_str(), names) != 0) return;
    std::vector<std::string> stale;
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : names) {
        // Only digits may follow the prefix, and at least one: "web.new-4711" passes, while
        // "web.new-" and "web.new-old" are left alone.
        if (!name.starts_with(prefix) || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
            continue;
        }
        const std::string path = parent + name;
        posix_io::FileStatus status;
        if (posix_io::path_status(path.c_str(), status, false) == 0 &&
            status.kind == posix_io::FileStatus::Kind::folder &&
            now - status.modified_ns / 1'000'000'000 >= stale_seconds) {
            stale.push_back(path);
        }
    }
    for (const std::string& draft : stale) remove_written(draft);
}

}  // namespace

// Until the exchange near the end all writing goes to the draft. The first problem is kept in
// `problem`, the steps after it are skipped, and the draft is removed at a single place before the
// message is returned.
std::string write_host_pages(const std::string& dir, const std::string& given) {
    // OUT/ is the folder OUT: its draft stands beside it, not in it.
    std::string out = given;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (out == "/") return "'/' cannot be the folder of the pages";
    // Every mission of the players, each with the game its log names, while it is kept.
    std::vector<ListedMission> listed;
    std::map<std::string, std::string> games_to_copy;  // name in OUT/games -> path
    for (const FlownMission& mission : host_missions(dir)) {
        ListedMission entry{mission, {}, {}, {}};
        if (!mission.recording.empty()) {
            entry.game = mission.recording;
            games_to_copy[entry.game] = player_folder(dir, mission.player) + "/" + entry.game;
        }
        listed.push_back(std::move(entry));
    }

    posix_io::FileStatus status;
    // OUT may be missing, as on a first run: the status call then fails and the check lets it
    // through. Only a name that exists and is not a folder is refused.
    if (posix_io::path_status(out.c_str(), status, false) == 0 &&
        status.kind != posix_io::FileStatus::Kind::folder) {
        return "'" + out + "' is not a folder";
    }
    // The process number keeps two runs at the same time apart: for OUT "/srv/web", process 4711
    // writes "/srv/web.new-4711". Standing beside OUT also matters because a rename works only
    // within one file system.
    const std::string draft = out + ".new-" + std::to_string(posix_io::process_id());
    remove_stale_drafts(out);
    if (posix_io::path_status(draft.c_str(), status, false) == 0 &&
        status.kind == posix_io::FileStatus::Kind::folder) {
        remove_written(draft);  // left by a run of this number that was killed
    }
    if (const int error = posix_io::make_folder(draft.c_str(), false); error != 0) {
        return failure("cannot make the folder", draft, error);
    }
    std::string problem;
    // Once `problem` is set the second folder is not tried, so the first message is not
    // overwritten.
    for (const char* inner : {"/games", "/maps"}) {
        const int error =
            problem.empty() ? posix_io::make_folder((draft + inner).c_str(), false) : 0;
        if (error != 0) problem = failure("cannot make the folder", draft + inner, error);
    }
    std::set<std::string> shown;
    // Each game's maps, drawn once; a game's missions stand in its log in the order flown.
    std::map<std::string, std::vector<std::string>> maps;
    // The number of missions of each game met so far, which is also the index of the next one in
    // that game's maps.
    std::map<std::string, std::size_t> missions_of;
    for (ListedMission& entry : listed) {
        if (!problem.empty() || entry.game.empty()) continue;
        const std::optional<std::string> game = whole_file(games_to_copy[entry.game]);
        if (!game) {
            // With the name cleared, the page shows no link to a file that is not there; the
            // mission itself stays listed.
            entry.game.clear();  // pruned meanwhile
            continue;
        }
        if (game->size() <= linked_recording_most) entry.link = replay_link(*game);
        // True only for the first mission of a game, so a recording shared by several missions is
        // written and its maps drawn once.
        if (shown.insert(entry.game).second) {
            problem = write_new_file(draft + "/games/" + entry.game, *game);
            maps[entry.game] = game_maps(*game);
        }
        // Counted before the test for a map, so that a mission without one still takes its number.
        // A game's third mission has index 2 and its map is named NAME-3.svg.
        const std::size_t mission = missions_of[entry.game]++;
        const std::vector<std::string>& drawn = maps[entry.game];
        // The index is checked against the maps drawn, since the replay may yield fewer than the
        // log has missions.
        if (problem.empty() && entry.mission.ending != "cut off" && mission < drawn.size()) {
            const std::string stem = entry.game.substr(0, entry.game.rfind(".x7rec"));
            entry.map = stem + "-" + std::to_string(mission + 1) + ".svg";
            problem = write_new_file(draft + "/maps/" + entry.map, drawn[mission]);
        }
    }
    if (problem.empty()) {
        // A host without the web edition is no error: the page is left out and the rest is
        // written.
        if (const std::optional<std::string> page = whole_file(dir + "/x7bomber.html")) {
            problem = write_new_file(draft + "/x7bomber.html", *page);
        }
    }
    // Must come after the loop, which fills in the game, link and map names that the page prints.
    if (problem.empty()) problem = write_new_file(draft + "/index.html", host_page(listed));
    if (!problem.empty()) {
        remove_written(draft);
        return problem;
    }
    // The new folder takes OUT's place at once; the old one, now under the draft's name,
    // goes after.
    int error = posix_io::exchange_files(draft.c_str(), out.c_str());
    if (error == 0) {
        remove_written(draft);
        return {};
    }
    // ENOENT here means that OUT does not exist yet, so there is nothing to exchange and a plain
    // rename puts the draft in place.
    if (error == ENOENT) error = posix_io::rename_file(draft.c_str(), out.c_str());
    if (error == 0) return {};
    problem = failure("cannot put the pages in place of", out, error);
    // Neither the exchange nor the rename took place, so this name still holds the draft and not
    // the old pages.
    remove_written(draft);
    return problem;
}

}  // namespace x7

#endif
