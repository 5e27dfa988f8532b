#include "recordings/recording_follower.hpp"

#include <cerrno>
#include <cstring>

#include "devices/posix_io.hpp"
#include "recordings/recording_file.hpp"

namespace x7 {

RecordingFollower::~RecordingFollower() {
    if (notify_fd_ >= 0) posix_io::close_file(notify_fd_);
    if (fd_ >= 0) posix_io::close_file(fd_);
}

std::string RecordingFollower::open(const std::string& path) {
    path_ = path;
    const std::string named = "the recording '" + path + "'";
    fd_ = posix_io::open_file(path.c_str(), posix_io::Opening::read);
    if (fd_ < 0) return "cannot open " + named + ": " + std::strerror(errno);
    posix_io::FileStatus status;
    if (const int error = posix_io::file_status(fd_, status); error != 0) {
        return "cannot read " + named + ": " + std::strerror(error);
    }
    if (status.kind == posix_io::FileStatus::Kind::folder) return named + " is a directory";
    if (status.kind != posix_io::FileStatus::Kind::regular) return named + " is not a regular file";
    // A recording is never without its first line while no game writes it (a game writes it
    // the moment it makes the file): an empty one is refused as a replay refuses it.
    if (status.size == 0 && !recording_in_progress(fd_)) {
        return path + ":1: an empty file, not a recording";
    }
    if (changes_ == Changes::polled) return {};
    // Watched by the name just opened, before the first read, so that no write after that
    // read goes unseen. Without a watch to spare, the size is polled instead.
    notify_fd_ = posix_io::watch_file_changes(path.c_str());
    return {};
}

void RecordingFollower::forget_changes() {
    if (notify_fd_ < 0) return;
    char events[4096];
    while (posix_io::read_some(notify_fd_, events, sizeof events, 0).status ==
           posix_io::ReadResult::Status::data) {
    }
}

RecordingFollower::Next RecordingFollower::damage(std::string problem) {
    damaged_ = true;
    problem_ = path_ + ":" + std::to_string(lines_ + 1) + ": " + std::move(problem);
    return Next::damaged;
}

bool RecordingFollower::read_written() {
    if (damaged_) return false;
    pending_.erase(0, taken_);
    taken_ = 0;
    char buffer[65536];
    for (;;) {
        const posix_io::ReadResult got = posix_io::read_some(fd_, buffer, sizeof buffer, 0);
        if (got.status == posix_io::ReadResult::Status::data) {
            pending_.append(buffer, got.size);
            if (pending_.size() < sizeof buffer) continue;
            return true;  // the rest on the next call, as lines are taken
        }
        if (got.status == posix_io::ReadResult::Status::failed) {
            damage(std::string("cannot read it: ") + std::strerror(got.error));
            return false;
        }
        return true;  // its end, for now
    }
}

RecordingFollower::Next RecordingFollower::take_line(RecordedEvent& event) {
    if (damaged_) return Next::damaged;
    const std::size_t end = pending_.find('\n', taken_);
    if (end == std::string::npos) {
        if (pending_.size() - taken_ > RecordingReader::longest_line) {
            return damage("a line longer than any recording has");
        }
        return Next::waiting;
    }
    std::string_view line(pending_.data() + taken_, end - taken_);
    std::string problem;
    if (lines_ == 0) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line != recording_version_line) {
            return damage("not a recording (the first line must be '" +
                          std::string(recording_version_line) + "')");
        }
        taken_ = end + 1;
        ++lines_;
        return take_line(event);
    }
    const std::optional<RecordedEvent> taken = parse_event_line(line, earliest_, problem);
    if (!taken) return damage(std::move(problem));
    taken_ = end + 1;
    ++lines_;
    earliest_ = taken->milliseconds;
    event = *taken;
    return Next::event;
}

bool RecordingFollower::line_ready() {
    if (pending_.find('\n', taken_) != std::string::npos) return true;
    read_written();
    return pending_.find('\n', taken_) != std::string::npos;
}

RecordingFollower::Next RecordingFollower::next(RecordedEvent& event) {
    Next next = take_line(event);
    if (next != Next::waiting) return next;
    if (!read_written()) return Next::damaged;
    next = take_line(event);
    if (next != Next::waiting) return next;
    if (recording_in_progress(fd_)) return Next::waiting;
    // Its game has ended: what it wrote before it ended, then the end. A line it left cut
    // off is not an event.
    if (!read_written()) return Next::damaged;
    next = take_line(event);
    return next == Next::waiting ? Next::ended : next;
}

EventSource::Look RecordingFollower::look() {
    if (holding_) return Look::event;
    switch (next(held_)) {
        case Next::event: holding_ = true; return Look::event;
        case Next::waiting: return Look::waiting;
        case Next::ended: return Look::ended;
        case Next::damaged: break;
    }
    return Look::damaged;
}

}  // namespace x7
