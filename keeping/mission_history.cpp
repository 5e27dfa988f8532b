#include "keeping/mission_history.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devices/posix_io.hpp"

namespace x7 {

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

}  // namespace x7
