#include "keeping/history_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace x7 {

namespace {

// The endings and their names in the log.
struct EndingName {
    Outcome ending;
    std::string_view name;
};
constexpr EndingName ending_names[] = {
    {Outcome::returned_home, "landed"}, {Outcome::crashed, "crashed"},
    {Outcome::destroyed, "destroyed"},  {Outcome::out_of_fuel, "fuel"},
    {Outcome::program_over, "quit"},
};
// A mission cut off where it stood (its input ended, its output failed), which a resume
// may take up again.
constexpr std::string_view cut_off_name = "cut off";
constexpr std::size_t longest_name = 20;  // a site's name, in bytes
constexpr std::size_t longest_time = 40;  // the largest single, in whole seconds
constexpr std::size_t longest_count = 2;  // at most 20 complexes
constexpr std::size_t when_size = 19;     // "2026-12-24 23:59:01"
constexpr std::size_t when_shown = 16;    // to the minute

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t tab; (tab = line.find('\t')) != line.npos; line.remove_prefix(tab + 1)) {
        fields.push_back(line.substr(0, tab));
    }
    fields.push_back(line);
    return fields;
}

bool all_of(std::string_view text, bool (*good)(char)) {
    for (char c : text) {
        if (!good(c)) return false;
    }
    return true;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// What a site's name or a date is made of: printable ASCII, so that nothing in a damaged
// log reaches the terminal as a command.
bool is_printable(char c) { return c >= ' ' && c <= '~'; }
// A recording's name as the log holds it: a file of the log's own folder.
bool is_file_name_char(char c) { return is_printable(c) && c != '/' && c != '\\'; }
constexpr std::size_t longest_file_name = 80;

bool known_ending(std::string_view name) {
    if (name == cut_off_name) return true;
    for (const EndingName& ending : ending_names) {
        if (ending.name == name) return true;
    }
    return false;
}

// `text` padded with blanks to `width`, at the left or at the right.
std::string padded(std::string_view text, std::size_t width, bool right = false) {
    const std::string blanks(text.size() < width ? width - text.size() : 0, ' ');
    return right ? blanks + std::string(text) : std::string(text) + blanks;
}

// The columns of the list, from the left: when the mission ended, to the minute, the
// target, how it ended, the mission time, the city bombed and the complexes destroyed.
// A narrow terminal gets fewer: the rightmost go first, then the year, then the time it
// ended; the target, the ending and the mission time always stay.
struct Layout {
    bool complexes = true;
    bool bombed = true;
    bool year = true;
    bool ended = true;
};
constexpr std::size_t full_width = 77;

// The widest layout whose rows fit in fewer than `columns` (0: any width).
Layout layout_for(std::size_t columns) {
    Layout layout;
    if (columns == 0 || columns > full_width) return layout;
    layout.complexes = false;  // 68 columns
    if (columns > 68) return layout;
    layout.bombed = false;  // 53
    if (columns > 53) return layout;
    layout.year = false;  // 48
    if (columns > 48) return layout;
    layout.ended = false;  // 35
    return layout;
}

std::string history_row(const Layout& layout, std::string_view when, std::string_view target,
                        std::string_view ending, std::string_view time, std::string_view bombed,
                        std::string_view complexes) {
    std::string row;
    // "2026-12-24 23:59" without its year is "12-24 23:59".
    const bool whole = layout.year || when.size() < when_shown;
    if (layout.ended) row += padded(whole ? when : when.substr(5), layout.year ? 18 : 13);
    row += padded(target, 13) + padded(ending, 10) + padded(time, 12, true);
    if (layout.bombed) row += "  " + padded(bombed, 13);
    if (layout.complexes) row += padded(complexes, 9, true);
    while (row.ends_with(' ')) row.pop_back();
    return row + "\n";
}

// `text`, one line, broken at blanks into lines shorter than `columns` (0: any width); a
// word longer than that (a folder's path) stands whole on its line.
std::string wrapped(std::string_view text, std::size_t columns) {
    if (columns == 0) return std::string(text) + "\n";
    std::string out;
    std::size_t line = 0;  // the length of the line being filled
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == text.npos ? text.size() : blank + 1);
        if (line > 0 && line + 1 + word.size() >= columns) {
            out += "\n";
            line = 0;
        }
        if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out + "\n";
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::string_view ending_name(Outcome ending) {
    for (const EndingName& named : ending_names) {
        if (named.ending == ending) return named.name;
    }
    return "quit";
}

namespace {

// The mission time in whole seconds, as the log writes it.
std::string seconds_field(const MissionReport& report) {
    // The autopilot can take a mission to any time a single holds; beyond that, and for a
    // time that is not a number, the field holds the largest of them.
    const double seconds = std::isfinite(report.mission_time) && report.mission_time >= 0
                               ? std::floor(report.mission_time)
                               : std::numeric_limits<float>::max();
    char time_field[64];
    std::snprintf(time_field, sizeof time_field, "%.0f", seconds);
    return time_field;
}

}  // namespace

std::string history_line(const MissionReport& report, std::time_t when,
                         std::string_view recording) {
    char stamp[32] = "1970-01-01 00:00:00";
    if (const std::tm* t = std::localtime(&when)) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", t);
    }
    const std::string_view ending = report.cut_off ? cut_off_name : ending_name(report.ending);
    return std::string(stamp) + "\t" + report.target + "\t" + std::string(ending) + "\t" +
           seconds_field(report) + "\t" + report.destroyed + "\t" +
           std::to_string(report.complexes_destroyed) +
           (recording.empty() ? "" : "\t" + std::string(recording)) + "\n";
}

std::optional<HistoryEntry> read_history_line(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::vector<std::string_view> f = fields_of(line);
    if (f.size() != 6 && f.size() != 7) return std::nullopt;
    const std::string_view recording = f.size() == 7 ? f[6] : std::string_view();
    if (recording.size() > longest_file_name || !all_of(recording, is_file_name_char) ||
        recording == "." || recording == "..") {
        return std::nullopt;
    }
    const bool fine = f[0].size() == when_size && all_of(f[0], is_printable) && !f[1].empty() &&
                      f[1].size() <= longest_name && all_of(f[1], is_printable) &&
                      known_ending(f[2]) && !f[3].empty() && f[3].size() <= longest_time &&
                      all_of(f[3], is_digit) && f[4].size() <= longest_name &&
                      all_of(f[4], is_printable) && !f[5].empty() && f[5].size() <= longest_count &&
                      all_of(f[5], is_digit);
    if (!fine) return std::nullopt;
    return HistoryEntry{f[0], f[1], f[2], f[3], f[4], f[5], recording};
}

std::optional<std::size_t> find_cut_off_line(std::string_view log, const MissionReport& cut,
                                             std::string_view recording) {
    const std::string seconds = seconds_field(cut);
    std::optional<std::size_t> found;
    for (std::size_t start = 0; start < log.size();) {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        const std::optional<HistoryEntry> row = read_history_line(log.substr(start, end - start));
        if (row && row->ending == cut_off_name && row->target == cut.target &&
            row->seconds == seconds && (row->recording.empty() || row->recording == recording)) {
            found = start;
        }
        start = end + 1;
    }
    return found;
}

std::string renamed_game(std::string_view log, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(log.size());
    for (std::size_t start = 0; start < log.size();) {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        const std::string_view line = log.substr(start, end - start);
        const std::optional<HistoryEntry> row = read_history_line(line);
        if (row && !from.empty() && row->recording == from) {
            // The recording is the last field: all before it stays, a CR after it too.
            const std::size_t field = line.rfind('\t') + 1;
            out.append(line.substr(0, field)).append(to);
            if (line.ends_with('\r')) out += '\r';
        } else {
            out.append(line);
        }
        if (end < log.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

std::string list_history(std::string_view log, std::string_view folder, std::size_t columns) {
    const Layout layout = layout_for(columns);
    std::string out;
    std::size_t missions = 0, landed = 0, destroyed = 0, unread = 0;
    std::string_view game;  // the recording of the row listed last
    bool named = false;     // a game's recording was named
    std::string_view text = log;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        const std::optional<HistoryEntry> row = read_history_line(line);
        if (!row) {
            unread += !line.empty();
            continue;
        }
        if (missions == 0) {
            out += history_row(layout, "ENDED", "TARGET", "ENDING", "MISSION TIME", "BOMBED",
                               "COMPLEXES");
        }
        if (!row->recording.empty() && row->recording != game) {
            out += "game " + std::string(row->recording) + "\n";
            named = true;
        }
        game = row->recording;
        ++missions;
        landed += row->ending == ending_name(Outcome::returned_home);
        destroyed += !row->destroyed.empty();
        out += history_row(layout, row->when.substr(0, when_shown), row->target, row->ending,
                           std::string(row->seconds) + " s",
                           row->destroyed.empty() ? "-" : row->destroyed, row->complexes);
    }
    if (missions == 0) {
        out += "No missions played yet.\n";
    } else {
        out += "\n" + plural(missions, "mission", "missions") + ", " + std::to_string(landed) +
               " landed, " + plural(destroyed, "target", "targets") + " destroyed.\n";
    }
    if (unread > 0) {
        out += plural(unread, "line", "lines") + " of the log could not be read.\n";
    }
    if (named) {
        out += wrapped("Games are recorded in " +
                           (folder.empty() ? std::string("the log's folder") : std::string(folder)),
                       columns);
        out += wrapped(
            "'x7bomber --replay FILE --map map.svg' draws the maps of a game's missions.", columns);
    }
    return out;
}

}  // namespace x7
