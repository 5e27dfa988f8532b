// Recording and replaying a game at the device boundary. The game's only inputs are the keys
// it takes and the clock readings that seed its missions (pauses change only timing), so a
// device that writes those two down as they pass records the game, and one that hands them
// back in order replays it exactly. Both wrap another device and pass everything else on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "devices/forwarding_device.hpp"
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
// nothing that the game had taken. The version line is written when the device is made.
// The file always ends at a whole line: a write that fails part-way (a full disk, the
// file-size limit) is cut back off the file, and nothing is written after it.
class RecordingDevice final : public ForwardingDevice {
public:
    RecordingDevice(Device& inner, int fd, GameClock& clock);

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

    int fd_;
    GameClock& clock_;
    int write_error_ = 0;
    std::size_t lines_ = 0;     // lines written in full, the version line included
    std::int64_t written_ = 0;  // bytes of those lines: where the file is cut back to
};

// Where a replay's events come from: each call gives the next, in order, nullopt after the
// last; read only as far as the replay goes, one event ahead.
using RecordedEvents = std::function<std::optional<RecordedEvent>()>;
// The events of a list, in its order.
RecordedEvents events_of(std::vector<RecordedEvent> events);

// How a replay keeps time: on pipes it keeps none (the transcript comes at once); on a
// terminal each event waits for its time in the recording, divided by the speed. Plain
// lines on a terminal keep no time either, but a person types there, who takes over.
struct ReplayPace {
    bool paced = false;        // a person watches: wait, and take over at the end
    long speed_percent = 100;  // 100 is the recorded pace, 200 twice as fast
    bool person = false;       // a person takes over at the end, also when nothing waits

    bool hands_over() const { return paced || person; }
};

// Hands the recorded keys and clock readings to the game in order, and to the device only
// what the game writes. While it replays on a terminal a key pressed skips the wait for the
// next event, and Ctrl-C ends the replay there. When the recording ends (or is ended) on a
// terminal, the person at it takes over: keys, clock and pauses are the device's again (and
// when the terminal has gone away during a wait, the replay ends there, at once). A
// Ctrl-C recorded at a line entry stopped the recorded game and is where a replay on a
// terminal hands over, so that a game stopped that way goes on. Plain lines on a terminal
// replay at once and hand over the same way. On pipes the end of the recording is the end
// of the input.
//
// It is also the clock of a new recording made beside it: the recorded times while it
// replays, then the time since the hand-over added to the last of them.
class ReplayDevice final : public ForwardingDevice, public GameClock {
public:
    ReplayDevice(Device& inner, RecordedEvents events, ReplayPace pace, GameClock& live_clock);
    ReplayDevice(Device& inner, std::vector<RecordedEvent> events, ReplayPace pace,
                 GameClock& live_clock);

    void show_entry(std::string_view text, std::size_t cursor, int start_column) override;
    void end_entry() override;
    KeyPoll poll_key() override { return next_key(KeyCall::poll); }
    KeyPoll wait_key() override { return next_key(KeyCall::wait); }
    KeyPoll wait_answer_key() override { return next_key(KeyCall::answer); }
    void pause(long milliseconds) override;
    void delay(long milliseconds) override;
    long hundredths_since_midnight() override;

    std::int64_t milliseconds() override;

    // True while events are still handed to the game.
    bool replaying() const { return next_ && !over_; }
    // The line of the recording (the version line is line 1) whose event the game did not
    // take: it asked for a key where the recording has a clock reading, or the other way
    // round, and the replay ended there. Only a recording made by another version of the
    // game, or edited, can do that.
    std::optional<std::size_t> mismatch_line() const { return mismatch_line_; }

private:
    KeyPoll next_key(KeyCall call);
    // The next event when it is of this kind; otherwise the replay ends (a mismatch when
    // events were left).
    const RecordedEvent* next_of(RecordedEvent::Kind kind);
    RecordedEvent take();  // hands the next event over, and reads the one after it
    void hand_over();
    // Waits until the live time `until`, or until a key is pressed: the key is dropped and
    // the next event is due at once, or for Ctrl-C, the replay is over.
    void wait_until(std::int64_t until);
    std::int64_t due(std::int64_t at) const;  // on the live clock

    RecordedEvents events_;
    std::optional<RecordedEvent> next_;  // the next event to hand to the game, if any
    std::size_t taken_ = 0;              // events handed over so far
    ReplayPace pace_;
    GameClock& live_;
    bool over_ = false;              // ended before the events were all taken
    bool in_entry_ = false;          // a line entry is being edited
    std::int64_t start_ = 0;         // live time that recorded time 0 stands for, at speed
    std::int64_t last_time_ = 0;     // recorded time of the last event handed over
    std::int64_t handed_over_ = -1;  // live time the player's time counts from, -1 before
    std::optional<std::size_t> mismatch_line_;
};

}  // namespace x7
