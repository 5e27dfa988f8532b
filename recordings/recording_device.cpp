#include "recordings/recording_device.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "devices/posix_io.hpp"

namespace x7 {

LiveClock::LiveClock() : start_(posix_io::monotonic_ms()) {}

std::int64_t LiveClock::milliseconds() { return posix_io::monotonic_ms() - start_; }

// --- recording ---------------------------------------------------------------------------

RecordingDevice::RecordingDevice(Device& inner, int fd, GameClock& clock)
    : ForwardingDevice(inner), fd_(fd), clock_(clock) {
    write_line(recording_header());
}

KeyPoll RecordingDevice::noted(KeyPoll poll) {
    if (poll.status == KeyPoll::Status::key) {
        write_line(format_event(
            {RecordedEvent::Kind::key, recorded_time(clock_.milliseconds()), 0, poll.key}));
    }
    return poll;
}

long RecordingDevice::hundredths_since_midnight() {
    const long hundredths = inner_.hundredths_since_midnight();
    write_line(format_event(
        {RecordedEvent::Kind::clock, recorded_time(clock_.milliseconds()), hundredths, {}}));
    return hundredths;
}

void RecordingDevice::write_line(const std::string& line) {
    if (write_error_ != 0) return;
    write_error_ = posix_io::write_all(fd_, line);
    if (write_error_ != 0) {
        // Part of the line may have gone in before the write failed: off with it.
        posix_io::cut_file(fd_, written_);
        return;
    }
    ++lines_;
    written_ += static_cast<std::int64_t>(line.size());
}

// --- replaying ---------------------------------------------------------------------------

RecordedEvents events_of(std::vector<RecordedEvent> events) {
    return [events = std::move(events), next = std::size_t{0}]() mutable {
        return next < events.size() ? std::optional<RecordedEvent>(events[next++]) : std::nullopt;
    };
}

ReplayDevice::ReplayDevice(Device& inner, RecordedEvents events, ReplayPace pace,
                           GameClock& live_clock)
    : ForwardingDevice(inner),
      events_(std::move(events)),
      next_(events_()),
      pace_(pace),
      live_(live_clock),
      start_(live_clock.milliseconds()) {
    if (!next_) handed_over_ = start_;
}

ReplayDevice::ReplayDevice(Device& inner, std::vector<RecordedEvent> events, ReplayPace pace,
                           GameClock& live_clock)
    : ReplayDevice(inner, events_of(std::move(events)), pace, live_clock) {}

RecordedEvent ReplayDevice::take() {
    const RecordedEvent taken = *next_;
    last_time_ = taken.milliseconds;
    ++taken_;
    next_ = events_();
    return taken;
}

std::int64_t ReplayDevice::due(std::int64_t at) const {
    return start_ + at * 100 / pace_.speed_percent;
}

void ReplayDevice::show_entry(std::string_view text, std::size_t cursor, int start_column) {
    in_entry_ = true;
    inner_.show_entry(text, cursor, start_column);
}

void ReplayDevice::end_entry() {
    in_entry_ = false;
    inner_.end_entry();
}

void ReplayDevice::hand_over() {
    if (!replaying()) return;
    over_ = true;
    handed_over_ = live_.milliseconds();
}

const RecordedEvent* ReplayDevice::next_of(RecordedEvent::Kind kind) {
    if (!replaying()) return nullptr;
    if (next_->kind != kind) {
        mismatch_line_ = taken_ + 2;
        hand_over();
        return nullptr;
    }
    return &*next_;
}

std::int64_t ReplayDevice::milliseconds() {
    if (replaying()) return last_time_;
    // The last event is the recording's, at its recorded time, though a recording beside
    // reads the clock for it only once it is taken: the player's time counts from then.
    const std::int64_t now = live_.milliseconds();
    if (handed_over_ < 0) handed_over_ = now;
    return last_time_ + (now - handed_over_);
}

void ReplayDevice::wait_until(std::int64_t until) {
    for (;;) {
        const KeyPoll poll = inner_.poll_key();
        if (poll.status == KeyPoll::Status::key) {
            if (poll.key == char_key(code::ctrl_c)) {
                hand_over();
            } else {
                // The next event is due now, and the ones after it as far from it as recorded.
                start_ = live_.milliseconds() - next_->milliseconds * 100 / pace_.speed_percent;
            }
            return;
        }
        // The terminal is gone (a hang-up with SIGHUP ignored): nobody watches any more.
        if (poll.status == KeyPoll::Status::ended) {
            hand_over();
            return;
        }
        const std::int64_t left = until - live_.milliseconds();
        if (left <= 0) return;
        inner_.pause(static_cast<long>(std::min<std::int64_t>(left, 60'000)));
    }
}

KeyPoll ReplayDevice::next_key(KeyCall call) {
    if (const RecordedEvent* event = next_of(RecordedEvent::Kind::key)) {
        if (pace_.hands_over() && in_entry_ && event->key == char_key(code::ctrl_c)) {
            hand_over();  // the Ctrl-C that stopped the recorded game
        } else if (pace_.paced && call == KeyCall::poll &&
                   live_.milliseconds() < due(event->milliseconds)) {
            return KeyPoll{KeyPoll::Status::none, {}};
        } else {
            if (pace_.paced) wait_until(due(event->milliseconds));
            if (replaying()) return KeyPoll{KeyPoll::Status::key, take().key};
        }
    }
    if (!pace_.hands_over()) return KeyPoll{KeyPoll::Status::ended, {}};
    return call_for_key(inner_, call);
}

long ReplayDevice::hundredths_since_midnight() {
    const RecordedEvent* event = next_of(RecordedEvent::Kind::clock);
    if (!event) return inner_.hundredths_since_midnight();
    return take().hundredths;
}

void ReplayDevice::pause(long milliseconds) {
    if (!replaying()) {
        inner_.pause(milliseconds);
        return;
    }
    if (!pace_.paced) return;
    // As long as the pause, at the speed, and no longer than the key that ended it when the
    // game was recorded: that key is the next event.
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    if (milliseconds >= 0) until = live_.milliseconds() + milliseconds * 100 / pace_.speed_percent;
    if (next_->kind == RecordedEvent::Kind::key) until = std::min(until, due(next_->milliseconds));
    if (until != std::numeric_limits<std::int64_t>::max()) wait_until(until);
}

void ReplayDevice::delay(long milliseconds) {
    if (!replaying()) {
        inner_.delay(milliseconds);
    } else if (pace_.paced) {
        inner_.delay(milliseconds * 100 / pace_.speed_percent);
    }
}

}  // namespace x7
