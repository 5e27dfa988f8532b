#include "keeping/mission_history.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

constexpr std::string_view ending_names[] = {"landed", "crashed", "destroyed", "fuel", "quit"};

std::string_view ending_name(Outcome ending) {
    switch (ending) {
        case Outcome::returned_home: return ending_names[0];
        case Outcome::crashed: return ending_names[1];
        case Outcome::destroyed: return ending_names[2];
        case Outcome::out_of_fuel: return ending_names[3];
        case Outcome::prompt:
        case Outcome::program_over: break;
    }
    return ending_names[4];
}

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

struct Row {
    std::string_view when, target, ending, seconds, destroyed, complexes;
};

std::optional<Row> row_of(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::vector<std::string_view> f = fields_of(line);
    if (f.size() != 6) return std::nullopt;
    bool known = false;
    for (std::string_view name : ending_names) known = known || f[2] == name;
    const bool fine = known && f[0].size() == 19 && all_of(f[0], is_printable) && !f[1].empty() &&
                      f[1].size() <= 20 && all_of(f[1], is_printable) && !f[3].empty() &&
                      f[3].size() <= 40 && all_of(f[3], is_digit) && f[4].size() <= 20 &&
                      all_of(f[4], is_printable) && !f[5].empty() && f[5].size() <= 2 &&
                      all_of(f[5], is_digit);
    if (!fine) return std::nullopt;
    return Row{f[0], f[1], f[2], f[3], f[4], f[5]};
}

// `text` padded with blanks to `width`, at the left or at the right.
std::string padded(std::string_view text, std::size_t width, bool right = false) {
    const std::string blanks(text.size() < width ? width - text.size() : 0, ' ');
    return right ? blanks + std::string(text) : std::string(text) + blanks;
}

// A row of the list, 77 columns: when the mission ended, to the minute, the target, how it
// ended, the mission time, the city bombed and the complexes destroyed.
std::string history_row(std::string_view when, std::string_view target, std::string_view ending,
                        std::string_view time, std::string_view bombed,
                        std::string_view complexes) {
    return padded(when, 18) + padded(target, 13) + padded(ending, 10) + padded(time, 12, true) +
           "  " + padded(bombed, 13) + padded(complexes, 9, true) + "\n";
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::string history_line(const MissionReport& report, std::time_t when) {
    char stamp[32] = "1970-01-01 00:00:00";
    if (const std::tm* t = std::localtime(&when)) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", t);
    }
    // The autopilot can take a mission to any time a single holds; beyond that, and for a
    // time that is not a number, the field holds the largest of them.
    const double seconds = std::isfinite(report.mission_time) && report.mission_time >= 0
                               ? std::floor(report.mission_time)
                               : std::numeric_limits<float>::max();
    char time_field[64];
    std::snprintf(time_field, sizeof time_field, "%.0f", seconds);
    return std::string(stamp) + "\t" + report.target + "\t" +
           std::string(ending_name(report.ending)) + "\t" + time_field + "\t" + report.destroyed +
           "\t" + std::to_string(report.complexes_destroyed) + "\n";
}

std::string append_history(const std::string& path, const std::string& line) {
#if defined(_WIN32)
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT;
#else
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY;
#endif
    const int fd = posix_io::open_file(path.c_str(), flags, 0600);
    if (fd < 0) return "cannot open the log of missions '" + path + "': " + std::strerror(errno);
    struct stat status {};
    const bool sized = ::fstat(fd, &status) == 0;
    const int error = posix_io::write_all(fd, line);
    // A line written in part (a full disk) is taken back, so that the next one does not run
    // on from it and the log keeps only whole lines.
    if (error != 0 && sized) posix_io::cut_file(fd, status.st_size);
    ::close(fd);
    if (error != 0)
        return "writing the log of missions '" + path + "' failed: " + std::strerror(error);
    return {};
}

HistoryText read_history(const std::string& path) {
    HistoryText history;
#if defined(_WIN32)
    const int fd = posix_io::open_file(path.c_str(), O_RDONLY | O_BINARY);
#else
    const int fd = posix_io::open_file(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
#endif
    if (fd < 0) {
        if (errno != ENOENT) {
            history.problem =
                "cannot open the log of missions '" + path + "': " + std::strerror(errno);
        }
        return history;
    }
    char buffer[65536];
    for (;;) {
        const posix_io::ReadResult read = posix_io::read_some(fd, buffer, sizeof buffer);
        if (read.status != posix_io::ReadResult::Status::data) {
            if (read.status != posix_io::ReadResult::Status::ended) {
                history.problem =
                    "cannot read the log of missions '" + path + "': " + std::strerror(read.error);
            }
            break;
        }
        history.text.append(buffer, read.size);
    }
    ::close(fd);
    return history;
}

std::string list_history(const std::string& log) {
    std::string out;
    std::size_t missions = 0, landed = 0, destroyed = 0, unread = 0;
    std::string_view text = log;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        const std::optional<Row> row = row_of(line);
        if (!row) {
            unread += !line.empty();
            continue;
        }
        if (missions == 0) {
            out += history_row("ENDED", "TARGET", "ENDING", "MISSION TIME", "BOMBED", "COMPLEXES");
        }
        ++missions;
        landed += row->ending == ending_names[0];
        destroyed += !row->destroyed.empty();
        out += history_row(row->when.substr(0, 16), row->target, row->ending,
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
    return out;
}

}  // namespace x7
