#include "keeping/mission_history.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "devices/posix_io.hpp"
#include "keeping/history_format.hpp"

namespace x7 {

namespace {

using posix_io::Opening;

int open_log(const std::string& path, Opening how) {
    return posix_io::open_file(path.c_str(), how, 0600);
}

// The log at `path`, open and held by this writer alone while it writes: a line written in
// place of another (by a new log put in the old one's place) then never loses a line that
// another game adds meanwhile. A log replaced while this one waited for it is opened anew.
// Where there is no such lock (Windows, WASI) there is no other game writing the same log.
int open_held_log(const std::string& path, Opening how) {
    for (;;) {
        const int fd = open_log(path, how);
        if (fd < 0) return fd;
        if (posix_io::lock_file(fd, posix_io::lock_patience_unlimited) != 0) return fd;
        posix_io::FileStatus held, named;
        if (posix_io::file_status(fd, held) != 0 ||
            posix_io::path_status(path.c_str(), named) != 0 ||
            (held.device == named.device && held.inode == named.inode)) {
            return fd;
        }
        posix_io::close_file(fd);
    }
}

std::string cannot_open(const std::string& path) {
    return "cannot open the log of missions '" + path + "': " + std::strerror(errno);
}

std::string write_failed(const std::string& path, int error) {
    return "writing the log of missions '" + path + "' failed: " + std::strerror(error);
}

// Adds the line at the end of the held log at fd; 0, else the errno.
int add_line(int fd, const std::string& line) {
    posix_io::FileStatus status;
    const bool sized = posix_io::file_status(fd, status) == 0;
    const int error = posix_io::write_all(fd, line);
    // A line written in part (a full disk) is taken back, so that the next one does not run
    // on from it and the log keeps only whole lines.
    if (error != 0 && sized) posix_io::cut_file(fd, status.size);
    return error;
}

}  // namespace

std::string append_history(const std::string& path, const std::string& line) {
    const int fd = open_held_log(path, Opening::append);
    if (fd < 0) return cannot_open(path);
    const int error = add_line(fd, line);
    posix_io::close_file(fd);
    return error != 0 ? write_failed(path, error) : std::string();
}

std::string replace_cut_off(const std::string& path, const MissionReport& cut,
                            std::string_view recording, const std::string& line) {
    const int fd = open_held_log(path, Opening::read_and_append);
    if (fd < 0) return cannot_open(path);
    std::string log;
    char buffer[65536];
    for (;;) {
        const posix_io::ReadResult read = posix_io::read_some(fd, buffer, sizeof buffer);
        if (read.status == posix_io::ReadResult::Status::ended) break;
        if (read.status != posix_io::ReadResult::Status::data) {
            posix_io::close_file(fd);  // a log not read whole is not written over
            return "cannot read the log of missions '" + path + "': " + std::strerror(read.error);
        }
        log.append(buffer, read.size);
    }
    // The resumed game is kept in a new file now, which the line names: the game's earlier
    // lines name it too, since the old file goes.
    const std::optional<HistoryEntry> ending = read_history_line(
        std::string_view(line).substr(0, line.ends_with('\n') ? line.size() - 1 : line.size()));
    const std::string_view kept_as = ending ? ending->recording : std::string_view();
    const bool moved = !recording.empty() && !kept_as.empty() && kept_as != recording;
    const std::string renamed = moved ? renamed_game(log, recording, kept_as) : log;
    const std::optional<std::size_t> start =
        find_cut_off_line(renamed, cut, moved ? kept_as : recording);
    if (!start && renamed == log) {
        const int error = add_line(fd, line);
        posix_io::close_file(fd);
        return error != 0 ? write_failed(path, error) : std::string();
    }
    // The new log is written whole beside the old one and then put in its place, so that a
    // failure (a full disk) leaves the old one as it was.
    std::string replaced;
    if (start) {
        const std::size_t end = renamed.find('\n', *start);
        replaced = renamed.substr(0, *start) + line +
                   (end == renamed.npos ? std::string() : renamed.substr(end + 1));
    } else {
        replaced = renamed + (renamed.empty() || renamed.ends_with('\n') ? "" : "\n") + line;
    }
    const std::string fresh = path + ".new";
    posix_io::remove_file(fresh.c_str());  // left by a writer that was killed
    int error = 0;
    const int out = open_log(fresh, Opening::create);
    if (out < 0) {
        error = errno;
    } else {
        error = posix_io::write_all(out, replaced);
        if (const int closed = posix_io::close_file(out); error == 0) error = closed;
    }
    if (error == 0) error = posix_io::rename_file(fresh.c_str(), path.c_str());
    if (error != 0) posix_io::remove_file(fresh.c_str());
    posix_io::close_file(fd);
    return error != 0 ? write_failed(path, error) : std::string();
}

HistoryText read_history(const std::string& path) {
    HistoryText history;
    const int fd = posix_io::open_file(path.c_str(), Opening::read);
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
    posix_io::close_file(fd);
    return history;
}

}  // namespace x7
