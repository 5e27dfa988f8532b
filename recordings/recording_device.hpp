// Recording a game at the device boundary. The game's only inputs are the keys it takes and
// the clock readings that seed its missions (pauses change only timing), so a device that
// writes those two down as they pass records the game, and one that hands them back in order
// (recordings/replay_device) replays it exactly. Both wrap another device and pass
// everything else on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/forwarding_device.hpp"
#include "recordings/event_source.hpp"
#include "recordings/recording_format.hpp"

namespace x7 {

// Milliseconds since the game began, as a recording counts them.
class GameClock {
public:
    virtual ~GameClock() = default;
    virtual std::int64_t milliseconds() = 0;
};

// The monotonic clock, from the moment this is made.
class LiveClock final : public GameClock {
public:
    LiveClock();
    std::int64_t milliseconds() override;

private:
    std::int64_t start_;
};

// Writes each key the game takes and each clock reading it makes to fd as a line of a
// recording, the moment it passes, each line in one write, so that a crash or a kill loses
// nothing that the game had taken. The version line is written when the device is made,
// unless the file holds it already (`VersionLine::written`: one made by create_recording).
// The file always ends at a whole line: a write that fails part-way (a full disk, the
// file-size limit) is cut back off the file, and nothing is written after it.
class RecordingDevice final : public ForwardingDevice {
public:
    enum class VersionLine { write, written };
    // A negative fd: nothing is written, not even the version line, until start_file()
    // gives the file; meanwhile the events that pass are counted.
    RecordingDevice(Device& inner, int fd, GameClock& clock,
                    VersionLine version = VersionLine::write);

    // From here on the recording goes into fd, beginning with the events that passed while
    // it had no file, as `earlier` gives them again (the recording they came from).
    void start_file(int fd, VersionLine version, RecordedEvents earlier);

    KeyPoll poll_key() override { return noted(inner_.poll_key()); }
    KeyPoll wait_key() override { return noted(inner_.wait_key()); }
    KeyPoll wait_answer_key() override { return noted(inner_.wait_answer_key()); }
    long hundredths_since_midnight() override;

    // The errno of the write that failed, 0 while every line was written. After a failure
    // nothing more is written, and the game goes on.
    int write_error() const { return write_error_; }
    // The lines in the file, each whole, the version line included: where it ends.
    std::size_t lines_written() const { return lines_; }

private:
    KeyPoll noted(KeyPoll poll);
    void write_line(const std::string& line);
    void begin_file(VersionLine version);  // the version line, unless the file has it

    int fd_;
    GameClock& clock_;
    std::size_t unwritten_ = 0;  // events that passed while there was no file
    int write_error_ = 0;
    std::size_t lines_ = 0;     // lines written in full, the version line included
    std::int64_t written_ = 0;  // bytes of those lines: where the file is cut back to
};

}  // namespace x7
