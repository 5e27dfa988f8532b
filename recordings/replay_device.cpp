#include "recordings/replay_device.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace x7 {

namespace {

// Following, the longest wait without a look at the file, announced changes or not: the
// lock of a game that ended is seen within it even if no change was announced.
constexpr long longest_wait_ms = 60'000;
// The longest pause between two looks at a terminal's keys while a timed replay waits.
constexpr std::int64_t longest_look_ms = 60'000;

}  // namespace

PulledEvents::PulledEvents(std::vector<RecordedEvent> events)
    : PulledEvents([events = std::move(events), next = std::size_t{0}]() mutable {
          return next < events.size() ? std::optional<RecordedEvent>(events[next++]) : std::nullopt;
      }) {}

ReplayDevice::ReplayDevice(Device& inner, EventSource& events, ReplayPace pace,
                           GameClock& live_clock, std::function<void()> gone_live)
    : ReplayDevice(inner, nullptr, &events, std::move(pace), live_clock, std::move(gone_live)) {}

ReplayDevice::ReplayDevice(Device& inner, RecordedEvents events, ReplayPace pace,
                           GameClock& live_clock, std::function<void()> gone_live)
    : ReplayDevice(inner, std::make_unique<PulledEvents>(std::move(events)), nullptr,
                   std::move(pace), live_clock, std::move(gone_live)) {}

ReplayDevice::ReplayDevice(Device& inner, std::vector<RecordedEvent> events, ReplayPace pace,
                           GameClock& live_clock)
    : ReplayDevice(inner, std::make_unique<PulledEvents>(std::move(events)), nullptr,
                   std::move(pace), live_clock, {}) {}

ReplayDevice::ReplayDevice(Device& inner, std::unique_ptr<EventSource> owned, EventSource* events,
                           ReplayPace pace, GameClock& live_clock, std::function<void()> gone_live)
    : ForwardingDevice(inner),
      owned_(std::move(owned)),
      events_(events != nullptr ? *events : *owned_),
      pace_(std::move(pace)),
      live_(live_clock),
      gone_live_(std::move(gone_live)),
      start_(live_clock.milliseconds()) {
    if (!pace_.follows() && !replaying()) handed_over_ = start_;
}

bool ReplayDevice::replaying() const {
    return !over_ && events_.look() == EventSource::Look::event;
}

RecordedEvent ReplayDevice::take() {
    const RecordedEvent taken = events_.next();
    last_time_ = taken.milliseconds;
    recorded_now_ = std::max(recorded_now_, static_cast<long long>(taken.milliseconds));
    ++taken_;
    events_.take();
    return taken;
}

std::int64_t ReplayDevice::due(std::int64_t at) const {
    return start_ + at * 100 / pace_.speed_percent;
}

// --- the screen: all of it, unless following has stopped ----------------------------------

void ReplayDevice::show_char(unsigned char c) {
    if (shown()) inner_.show_char(c);
}

void ReplayDevice::show_text(std::string_view text) {
    if (shown()) inner_.show_text(text);
}

void ReplayDevice::line_end() {
    if (shown()) inner_.line_end();
}

void ReplayDevice::clear_screen() {
    if (shown()) inner_.clear_screen();
}

void ReplayDevice::bell() {
    if (shown()) inner_.bell();
}

void ReplayDevice::show_entry(std::string_view text, std::size_t cursor, int start_column) {
    in_entry_ = true;
    if (shown()) inner_.show_entry(text, cursor, start_column);
}

void ReplayDevice::end_entry() {
    in_entry_ = false;
    inner_.end_entry();
}

// --- at once and timed ---------------------------------------------------------------------

void ReplayDevice::hand_over() {
    if (!replaying()) return;
    over_ = true;
    handed_over_ = live_.milliseconds();
}

const RecordedEvent* ReplayDevice::next_of(RecordedEvent::Kind kind) {
    if (!replaying()) return nullptr;
    if (events_.next().kind != kind) {
        mismatch_line_ = taken_ + 2;
        hand_over();
        return nullptr;
    }
    return &events_.next();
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
                start_ =
                    live_.milliseconds() - events_.next().milliseconds * 100 / pace_.speed_percent;
            }
            return;
        }
        // The terminal is gone (a hang-up): nobody watches any more, and nobody takes over.
        if (poll.status == KeyPoll::Status::ended) {
            watcher_gone_ = true;
            hand_over();
            return;
        }
        const std::int64_t left = until - live_.milliseconds();
        if (left <= 0) return;
        inner_.pause(static_cast<long>(std::min(left, longest_look_ms)));
    }
}

KeyPoll ReplayDevice::next_key(KeyCall call) {
    if (pace_.follows()) return follow_key(call != KeyCall::poll);
    if (!gone_live_now_ && !replaying()) {
        gone_live_now_ = true;
        if (gone_live_) gone_live_();
    }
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
    if (pace_.follows()) {
        RecordedEvent event;
        if (follow(RecordedEvent::Kind::clock, true, event)) return event.hundredths;
        // Following has stopped: nothing more is shown, and the game ends at its next key.
        return 0;
    }
    const RecordedEvent* event = next_of(RecordedEvent::Kind::clock);
    if (!event) return inner_.hundredths_since_midnight();
    return take().hundredths;
}

void ReplayDevice::pass(long milliseconds) {
    // A pause ends no later than the key that ended it when the game was played.
    constexpr long long without_limit = std::numeric_limits<long long>::max();
    const long long next =
        events_.look() == EventSource::Look::event ? events_.next().milliseconds : without_limit;
    const long long until =
        milliseconds < 0 ? next
                         : std::min(next, recorded_now_ + static_cast<long long>(milliseconds));
    if (until != without_limit) recorded_now_ = std::max(recorded_now_, until);
}

void ReplayDevice::pause(long milliseconds) {
    if (pace_.follows()) {
        follow_pause(milliseconds);
        return;
    }
    pass(milliseconds);
    if (!replaying()) {
        inner_.pause(milliseconds);
        return;
    }
    if (!pace_.paced) return;
    // As long as the pause, at the speed, and no longer than the key that ended it when the
    // game was recorded: that key is the next event.
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    if (milliseconds >= 0) until = live_.milliseconds() + milliseconds * 100 / pace_.speed_percent;
    if (events_.next().kind == RecordedEvent::Kind::key) {
        until = std::min(until, due(events_.next().milliseconds));
    }
    if (until != std::numeric_limits<std::int64_t>::max()) wait_until(until);
}

void ReplayDevice::delay(long milliseconds) {
    if (pace_.follows()) {
        if (stop_ == Stop::none && !events_.ready()) inner_.delay(milliseconds);
        return;
    }
    pass(milliseconds < 0 ? 0 : milliseconds);
    if (!replaying()) {
        inner_.delay(milliseconds);
    } else if (pace_.paced) {
        inner_.delay(milliseconds * 100 / pace_.speed_percent);
    }
}

// --- following -----------------------------------------------------------------------------

void ReplayDevice::take_watcher_keys() {
    if (inner_.output_failed()) stop_ = Stop::left;
    if (!pace_.watcher_keys) return;
    for (;;) {
        const KeyPoll poll = inner_.poll_key();
        if (poll.status == KeyPoll::Status::none) return;
        if (poll.status == KeyPoll::Status::ended || poll.key == char_key(code::ctrl_c) ||
            poll.key == char_key('q') || poll.key == char_key('Q')) {
            stop_ = Stop::left;
            return;
        }
    }
}

void ReplayDevice::wait_for_change(long milliseconds) {
    const int change_fd = events_.change_fd();
    if (milliseconds < 0) milliseconds = longest_wait_ms;
    if (change_fd < 0) milliseconds = std::min(milliseconds, EventSource::poll_interval_ms);
    if (!pace_.follow_wait(change_fd, milliseconds)) stop_ = Stop::left;
    // After the wait and before the next read: a write from here on is announced again.
    events_.forget_changes();
    take_watcher_keys();
}

bool ReplayDevice::follow(RecordedEvent::Kind kind, bool wait, RecordedEvent& event) {
    take_watcher_keys();
    while (stop_ == Stop::none) {
        switch (events_.look()) {
            case EventSource::Look::event:
                if (events_.next().kind != kind) {
                    stop_ = Stop::mismatch;
                    return false;
                }
                event = take();
                return true;
            case EventSource::Look::waiting:
                if (!wait) return false;
                wait_for_change(longest_wait_ms);
                break;
            case EventSource::Look::ended: stop_ = Stop::game_stopped; return false;
            case EventSource::Look::damaged: stop_ = Stop::damaged; return false;
        }
    }
    return false;
}

KeyPoll ReplayDevice::follow_key(bool wait) {
    RecordedEvent event;
    if (follow(RecordedEvent::Kind::key, wait, event)) {
        return KeyPoll{KeyPoll::Status::key, event.key};
    }
    return KeyPoll{stop_ == Stop::none ? KeyPoll::Status::none : KeyPoll::Status::ended, {}};
}

void ReplayDevice::follow_pause(long milliseconds) {
    // Behind the player, the pause is over already; level with the player, it lasts until
    // the player's next line, or as long as the player's pause when no key cut it short.
    const std::int64_t deadline = live_.milliseconds() + milliseconds;
    while (stop_ == Stop::none && !events_.ready()) {
        long left = -1;
        if (milliseconds >= 0) {
            left = static_cast<long>(deadline - live_.milliseconds());
            if (left <= 0) return;
        }
        wait_for_change(left);
    }
}

}  // namespace x7
