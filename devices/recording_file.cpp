#include "devices/recording_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

constexpr std::size_t largest_recording = 16u << 20;

// Binary on Windows, so that the bytes are the same as on POSIX; elsewhere never a
// controlling terminal, not inherited, and a FIFO opened without waiting for a writer (so
// that it is refused rather than waited on).
#if defined(_WIN32)
constexpr int read_flags = O_RDONLY | O_BINARY;
constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
#else
constexpr int read_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC;
#endif

std::string named(const std::string& path) { return "the recording '" + path + "'"; }

}  // namespace

LoadedRecording load_recording(const std::string& path) {
    LoadedRecording loaded;
    const int fd = ::open(path.c_str(), read_flags);
    if (fd < 0) {
        loaded.problem = "cannot open " + named(path) + ": " + std::strerror(errno);
        return loaded;
    }
    struct stat status {};
    std::string text;
    if (::fstat(fd, &status) != 0) {
        loaded.problem = "cannot read " + named(path) + ": " + std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        loaded.problem = named(path) + " is a directory";
    } else if (!S_ISREG(status.st_mode)) {
        loaded.problem = named(path) + " is not a regular file";
    } else {
        char buffer[65536];
        for (;;) {
            const posix_io::ReadResult read = posix_io::read_some(fd, buffer, sizeof buffer);
            if (read.status == posix_io::ReadResult::Status::data) {
                text.append(buffer, read.size);
                if (text.size() <= largest_recording) continue;
                loaded.problem = named(path) + " is larger than any game makes (16 MiB)";
            } else if (read.status != posix_io::ReadResult::Status::ended) {
                loaded.problem = "cannot read " + named(path) + ": " + std::strerror(read.error);
            }
            break;
        }
    }
    ::close(fd);
    if (!loaded.problem.empty()) return loaded;

    ParsedRecording parsed = parse_recording(text);
    if (parsed.error) {
        loaded.problem =
            path + ":" + std::to_string(parsed.error->line) + ": " + parsed.error->problem;
        return loaded;
    }
    loaded.events = std::move(parsed.events);
    return loaded;
}

CreatedRecording create_recording(const std::string& path) {
    CreatedRecording created;
    created.fd = ::open(path.c_str(), create_flags, 0666);
    if (created.fd >= 0) {
#if !defined(_WIN32) && !defined(__wasi__)
        // A write lock on the whole file for as long as the game runs: the kernel lets it go
        // when the process ends, however it ends, so a watcher that finds the file unlocked
        // knows no game writes it any more. Where locks are not to be had (some network
        // file systems) the game is recorded all the same, without it.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::fcntl(created.fd, F_SETLK, &whole);
#endif
        return created;
    }
    if (errno == EEXIST) {
        created.problem = "'" + path +
                          "' exists, and a recording never replaces a file; to replace it, "
                          "remove it first, or record into a new name";
    } else {
        created.problem = "cannot create " + named(path) + ": " + std::strerror(errno);
    }
    return created;
}

bool recording_in_progress(int fd) {
#if defined(_WIN32) || defined(__wasi__)
    (void)fd;
    return false;
#else
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
#endif
}

}  // namespace x7
