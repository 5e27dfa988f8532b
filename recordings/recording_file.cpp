#include "recordings/recording_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#if !defined(_WIN32) && !defined(__wasi__)
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

// Never a controlling terminal, and a FIFO opened without waiting for a writer (so that it
// is refused rather than waited on); posix_io::open_file adds the rest.
#if defined(_WIN32)
constexpr int read_flags = O_RDONLY;
constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL;
#else
constexpr int read_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY;
#endif

std::string named(const std::string& path) { return "the recording '" + path + "'"; }

RecordingReader::Read reading(int fd) {
    return [fd](char* buffer, std::size_t size) -> long {
        const posix_io::ReadResult read = posix_io::read_some(fd, buffer, size);
        if (read.status == posix_io::ReadResult::Status::data) return static_cast<long>(read.size);
        if (read.status == posix_io::ReadResult::Status::ended) return 0;
        return -static_cast<long>(read.error);
    };
}

// The file's first reading, every line checked: `problem` stays empty when it is a whole
// recording.
void check_recording(int fd, const std::string& path, LoadedRecording& loaded) {
    RecordingReader reader(reading(fd));
    while (reader.next()) {
    }
    if (reader.read_error() != 0) {
        loaded.problem = "cannot read " + named(path) + ": " + std::strerror(reader.read_error());
    } else if (reader.error()) {
        loaded.problem =
            path + ":" + std::to_string(reader.error()->line) + ": " + reader.error()->problem;
        loaded.error = reader.error();
    }
}

}  // namespace

RecordingFile::RecordingFile(int fd) : fd_(fd), reader_(reading(fd)) {}

RecordingFile::~RecordingFile() { ::close(fd_); }

std::string RecordingFile::problem(const std::string& path) const {
    if (reader_.read_error() != 0) {
        return "cannot read " + named(path) + " again: " + std::strerror(reader_.read_error());
    }
    if (reader_.error()) {
        return path + ":" + std::to_string(reader_.error()->line) + ": " +
               reader_.error()->problem + " (the file changed while it was replayed)";
    }
    return {};
}

LoadedRecording load_recording(const std::string& path) {
    LoadedRecording loaded;
    const int fd = posix_io::open_file(path.c_str(), read_flags);
    if (fd < 0) {
        loaded.problem = "cannot open " + named(path) + ": " + std::strerror(errno);
        return loaded;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        loaded.problem = "cannot read " + named(path) + ": " + std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        loaded.problem = named(path) + " is a directory";
    } else if (!S_ISREG(status.st_mode)) {
        loaded.problem = named(path) + " is not a regular file";
    } else {
        check_recording(fd, path, loaded);
        if (loaded.problem.empty() && ::lseek(fd, 0, SEEK_SET) != 0) {
            loaded.problem = "cannot read " + named(path) + ": " + std::strerror(errno);
        }
    }
    if (!loaded.problem.empty()) {
        ::close(fd);
        return loaded;
    }
    loaded.file = std::make_unique<RecordingFile>(fd);
    return loaded;
}

CreatedRecording create_recording(const std::string& path) {
    CreatedRecording created;
    created.fd = posix_io::open_file(path.c_str(), create_flags, 0666);
    if (created.fd >= 0) {
        // Held for as long as the game runs: the kernel lets the hold go when the process
        // ends, however it ends, so a watcher that finds the file free knows no game writes
        // it any more. Where locks are not to be had (some network file systems) the game
        // is recorded all the same, without it.
        // Only a watcher's look, which lets go at once, can stand in the way of a file made
        // just now: it is tried again for a moment, never waited on for good.
        for (int tries = 0; !hold_game(created.fd) && tries < 50; ++tries) posix_io::sleep_ms(2);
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

#if !defined(_WIN32) && !defined(__wasi__)
namespace {
// The hold is an exclusive flock, tried without waiting: 0 when taken, else why not.
int try_hold(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}
}  // namespace
#endif

bool hold_game(int fd) {
#if defined(_WIN32) || defined(__wasi__)
    (void)fd;
    return true;
#else
    return try_hold(fd) != EWOULDBLOCK;  // where no lock is to be had, the game goes on unheld
#endif
}

bool recording_in_progress(int fd) {
#if defined(_WIN32) || defined(__wasi__)
    (void)fd;
    return false;
#else
    // The hold is tried on this process's own open file: taken, it is let go at once.
    const int refused = try_hold(fd);
    if (refused == 0) ::flock(fd, LOCK_UN);
    return refused == EWOULDBLOCK;
#endif
}

}  // namespace x7
