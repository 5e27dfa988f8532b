#include "recordings/recorded_games.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devices/posix_io.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/recording_format.hpp"

namespace x7 {

namespace {

// The recording's version line, and so its first line, is at the start of fd.
bool begins_as_recording(int fd) {
    char start[64];
    const posix_io::ReadResult got = posix_io::read_some(fd, start, sizeof start, 0);
    if (got.status != posix_io::ReadResult::Status::data) return false;
    const std::string_view text(start, got.size);
    return text.starts_with(recording_version_line) &&
           text.substr(recording_version_line.size()).starts_with('\n');
}

}  // namespace

RecordedGames list_recorded_games(const std::string& dir) {
    RecordedGames list;
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) {
        list.problem = "cannot read the folder '" + dir + "': " + std::strerror(errno);
        return list;
    }
    const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.')) continue;
        const int fd = posix_io::open_file((prefix + std::string(name)).c_str(),
                                           O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat status {};
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        if (regular && status.st_size == 0 && !recording_in_progress(fd)) {
            list.empty.push_back(prefix + std::string(name));
        } else if (regular && begins_as_recording(fd)) {
            list.games.push_back(
                RecordedGame{prefix + std::string(name), std::string(name),
                             status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec,
                             recording_in_progress(fd)});
        }
        ::close(fd);
    }
    ::closedir(folder);
    std::sort(list.games.begin(), list.games.end(), [](const auto& a, const auto& b) {
        return a.modified_ns != b.modified_ns ? a.modified_ns > b.modified_ns : a.name > b.name;
    });
    return list;
}

}  // namespace x7
