#include "recordings/recording_file.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

// How long a new file's hold is tried while another process (a watcher's look) has it.
constexpr long new_file_patience_ms = 100;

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

RecordingFile::~RecordingFile() { posix_io::close_file(fd_); }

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
    const int fd = posix_io::open_file(path.c_str(), posix_io::Opening::read);
    if (fd < 0) {
        loaded.problem = "cannot open " + named(path) + ": " + std::strerror(errno);
        return loaded;
    }
    posix_io::FileStatus status;
    if (const int error = posix_io::file_status(fd, status); error != 0) {
        loaded.problem = "cannot read " + named(path) + ": " + std::strerror(error);
    } else if (status.kind == posix_io::FileStatus::Kind::folder) {
        loaded.problem = named(path) + " is a directory";
    } else if (status.kind != posix_io::FileStatus::Kind::regular) {
        loaded.problem = named(path) + " is not a regular file";
    } else {
        check_recording(fd, path, loaded);
        const int rewound = loaded.problem.empty() ? posix_io::rewind_file(fd) : 0;
        if (rewound != 0) {
            loaded.problem = "cannot read " + named(path) + ": " + std::strerror(rewound);
        }
    }
    if (!loaded.problem.empty()) {
        posix_io::close_file(fd);
        return loaded;
    }
    loaded.file = std::make_unique<RecordingFile>(fd);
    return loaded;
}

CreatedRecording create_new_file(const std::string& path, std::string_view first_line,
                                 std::string_view kind, bool held) {
    CreatedRecording created;
    const std::string named_file = "the " + std::string(kind) + " '" + path + "'";
    created.fd = posix_io::open_file(path.c_str(), posix_io::Opening::create, 0666);
    if (created.fd < 0) {
        if (errno == EEXIST) {
            created.problem = "'" + path + "' exists, and a " + std::string(kind) +
                              " never replaces a file; to replace it, remove it first, or " +
                              "write the " + std::string(kind) + " into a new name";
        } else {
            created.problem = "cannot create " + named_file + ": " + std::strerror(errno);
        }
        return created;
    }
    if (held) {
        // Held for as long as the game runs: the kernel lets the hold go when the process
        // ends, however it ends, so a watcher that finds the file free knows no game writes
        // it any more. Where locks are not to be had (some network file systems) the game
        // is recorded all the same, without it.
        // Only a watcher's look, which lets go at once, can stand in the way of a file made
        // just now: it is tried again for a moment, never waited on for good.
        posix_io::lock_file(created.fd, new_file_patience_ms);
    }
    // A file without its first line is no recording that anything reads: one that cannot
    // even take that (a full disk, the file-size limit) is not left behind.
    if (const int error = posix_io::write_all(created.fd, first_line); error != 0) {
        posix_io::close_file(created.fd);
        posix_io::remove_file(path.c_str());
        created.fd = -1;
        created.problem =
            "cannot write " + named_file + ": " + std::strerror(error) + " (no file was left)";
    }
    return created;
}

CreatedRecording create_recording(const std::string& path) {
    return create_new_file(path, recording_header(), "recording", true);
}

// The hold is the file's lock (posix_io::lock_file).
bool hold_game(int fd) {
    return posix_io::lock_file(fd) != EWOULDBLOCK;  // where no lock is to be had, it goes on unheld
}

bool recording_in_progress(int fd) {
    // The hold is tried on this process's own open file: taken, it is let go at once.
    const int refused = posix_io::lock_file(fd);
    if (refused == 0) posix_io::unlock_file(fd);
    return refused == EWOULDBLOCK;
}

}  // namespace x7
