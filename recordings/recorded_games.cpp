/*
 * Sorts the files of one folder into recorded games and empty files, judging them by content and
 * not by name. Each is opened, checked and closed in turn, and whatever fits neither group is left
 * out silently. Only a folder that cannot be read sets `problem`, and then both lists stay empty.
 */
#include "recordings/recorded_games.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "devices/posix_io.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/recording_format.hpp"

namespace x7 {

namespace {

// The recording's version line, and so its first line, is at the start of fd.
bool begins_as_recording(int fd) {
    // The version line and its newline must fit in this buffer, or no file would match.
    char start[64];
    const posix_io::ReadResult got = posix_io::read_some(fd, start, sizeof start, 0);
    if (got.status != posix_io::ReadResult::Status::data) return false;
    const std::string_view text(start, got.size);
    // The newline must follow at once, so a longer first line that merely begins alike is refused.
    return text.starts_with(recording_version_line) &&
           text.substr(recording_version_line.size()).starts_with('\n');
}

}  // namespace

RecordedGames list_recorded_games(const std::string& dir) {
    RecordedGames list;
    std::vector<std::string> names;
    if (const int error = posix_io::folder_names(dir.c_str(), names); error != 0) {
        list.problem = "cannot read the folder '" + dir + "': " + std::strerror(error);
        return list;
    }
    const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    for (const std::string& name : names) {
        if (name.starts_with('.')) continue;
        const int fd =
            posix_io::open_file((prefix + name).c_str(), posix_io::Opening::read_not_linked);
        if (fd < 0) continue;
        posix_io::FileStatus status;
        const bool regular = posix_io::file_status(fd, status) == 0 &&
                             status.kind == posix_io::FileStatus::Kind::regular;
        // An empty file still being recorded is not listed as empty.
        if (regular && status.size == 0 && !recording_in_progress(fd)) {
            list.empty.push_back(prefix + name);
        } else if (regular && begins_as_recording(fd)) {
            list.games.push_back(
                RecordedGame{prefix + name, name, status.modified_ns, recording_in_progress(fd)});
        }
        posix_io::close_file(fd);
    }
    std::sort(list.games.begin(), list.games.end(), [](const auto& a, const auto& b) {
        // Newest first; equal times fall back to the name in descending order, so the order does
        // not depend on how the folder was read.
        return a.modified_ns != b.modified_ns ? a.modified_ns > b.modified_ns : a.name > b.name;
    });
    return list;
}

}  // namespace x7
