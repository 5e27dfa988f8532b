// Following a recording that a game may still be writing: its events one by one as their
// whole lines are written, and the end of the game, when no game holds the file's lock any
// more (devices/recording_file) and every line it wrote has been taken. The file is opened
// for reading only; nothing is ever written to it or locked.
//
// A change is seen through inotify where there is one: change_fd() is then readable once the
// file has been written or closed. Elsewhere, or with the inotify instances used up,
// change_fd() is -1 and the caller looks again every EventSource::poll_interval_ms.
#pragma once

#include <cstddef>
#include <string>

#include "recordings/event_source.hpp"
#include "recordings/recording_format.hpp"

namespace x7 {

class RecordingFollower final : public EventSource {
public:
    enum class Changes { announced, polled };  // by inotify where there is one, or polled
    explicit RecordingFollower(Changes changes = Changes::announced) : changes_(changes) {}
    ~RecordingFollower() override;
    RecordingFollower(const RecordingFollower&) = delete;
    RecordingFollower& operator=(const RecordingFollower&) = delete;

    // Opens the regular file at `path`; empty, or the problem in one line naming the file.
    std::string open(const std::string& path);

    enum class Next {
        event,    // the next event, from a whole line
        waiting,  // nothing more yet, and the game goes on
        ended,    // nothing more, and no game writes the file any more
        damaged   // a line that is not one of a recording: problem() says which, and why
    };
    Next next(RecordedEvent& event);
    // True when a whole line is there to be taken, after reading what was written.
    bool line_ready();

    // The same events as a replay's source: next() looked at, and held until taken.
    Look look() override;
    const RecordedEvent& next() const override { return held_; }
    void take() override { holding_ = false; }
    bool ready() override { return holding_ || line_ready(); }

    int change_fd() const override { return notify_fd_; }
    // Takes the changes change_fd() has announced, so that it waits for the next one.
    void forget_changes() override;

    const std::string& problem() const { return problem_; }
    const std::string& path() const { return path_; }
    std::size_t lines_taken() const { return lines_; }

private:
    // Appends what the file holds beyond what was read; false (and damaged) on a failure.
    bool read_written();
    // The next whole line's event, or waiting when there is no whole line.
    Next take_line(RecordedEvent& event);
    Next damage(std::string problem);

    Changes changes_;
    int fd_ = -1;
    int notify_fd_ = -1;
    std::string path_;
    std::string pending_;  // bytes read; those from taken_ on are not yet taken as lines
    std::size_t taken_ = 0;
    std::size_t lines_ = 0;   // whole lines taken, the version line included
    long long earliest_ = 0;  // the time of the last event taken
    bool damaged_ = false;
    std::string problem_;
    RecordedEvent held_;  // looked at and not yet taken, while holding_
    bool holding_ = false;
};

}  // namespace x7
