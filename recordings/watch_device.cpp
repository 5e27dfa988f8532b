#include "recordings/watch_device.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

// The longest wait without a look at the file, inotify or not: the lock of a game that
// ended is seen within it even if no change was announced.
constexpr long longest_wait_ms = 60'000;

}  // namespace

WatchDevice::WatchDevice(Device& inner, RecordingFollower& follower, Wait wait, bool watcher_keys)
    : ForwardingDevice(inner),
      follower_(follower),
      wait_(std::move(wait)),
      watcher_keys_(watcher_keys) {}

void WatchDevice::show_char(unsigned char c) {
    if (shown()) inner_.show_char(c);
}

void WatchDevice::show_text(std::string_view text) {
    if (shown()) inner_.show_text(text);
}

void WatchDevice::line_end() {
    if (shown()) inner_.line_end();
}

void WatchDevice::clear_screen() {
    if (shown()) inner_.clear_screen();
}

void WatchDevice::bell() {
    if (shown()) inner_.bell();
}

void WatchDevice::show_entry(std::string_view text, std::size_t cursor, int start_column) {
    if (shown()) inner_.show_entry(text, cursor, start_column);
}

void WatchDevice::take_watcher_keys() {
    if (inner_.output_failed()) stop_ = Stop::left;
    if (!watcher_keys_) return;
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

void WatchDevice::wait_for_change(long milliseconds) {
    const int change_fd = follower_.change_fd();
    if (milliseconds < 0) milliseconds = longest_wait_ms;
    if (change_fd < 0) milliseconds = std::min(milliseconds, RecordingFollower::poll_interval_ms);
    if (!wait_(change_fd, milliseconds)) stop_ = Stop::left;
    // After the wait and before the next read: a write from here on is announced again.
    follower_.forget_changes();
    take_watcher_keys();
}

bool WatchDevice::next_event(RecordedEvent::Kind kind, bool wait, RecordedEvent& event) {
    take_watcher_keys();
    while (stop_ == Stop::none) {
        switch (follower_.next(event)) {
            case RecordingFollower::Next::event:
                if (event.kind == kind) return true;
                stop_ = Stop::mismatch;
                return false;
            case RecordingFollower::Next::waiting:
                if (!wait) return false;
                wait_for_change(longest_wait_ms);
                break;
            case RecordingFollower::Next::ended: stop_ = Stop::game_stopped; return false;
            case RecordingFollower::Next::damaged: stop_ = Stop::damaged; return false;
        }
    }
    return false;
}

KeyPoll WatchDevice::next_key(bool wait) {
    RecordedEvent event;
    if (next_event(RecordedEvent::Kind::key, wait, event)) {
        return KeyPoll{KeyPoll::Status::key, event.key};
    }
    return KeyPoll{stop_ == Stop::none ? KeyPoll::Status::none : KeyPoll::Status::ended, {}};
}

long WatchDevice::hundredths_since_midnight() {
    RecordedEvent event;
    if (next_event(RecordedEvent::Kind::clock, true, event)) return event.hundredths;
    // Watching has stopped: nothing more is shown, and the game ends at its next key.
    return 0;
}

void WatchDevice::pause(long milliseconds) {
    // Behind the player, the pause is over already; level with the player, it lasts until
    // the player's next line, or as long as the player's pause when no key cut it short.
    const std::int64_t deadline = posix_io::monotonic_ms() + milliseconds;
    while (stop_ == Stop::none && !follower_.line_ready()) {
        long left = -1;
        if (milliseconds >= 0) {
            left = static_cast<long>(deadline - posix_io::monotonic_ms());
            if (left <= 0) return;
        }
        wait_for_change(left);
    }
}

void WatchDevice::delay(long milliseconds) {
    if (stop_ == Stop::none && !follower_.line_ready()) inner_.delay(milliseconds);
}

}  // namespace x7
