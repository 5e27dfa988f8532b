// Watching a game as it is played. A recording holds the keys and clock readings of its game,
// so a game of the watcher's own, fed those, shows the very screen the player sees. The
// events already written are handed over at once (the pauses of the game skipped while there
// are more), then each new one the moment its line is written; every pause and delay of the
// game is then as long as the player's, or ends as soon as the next line comes.
//
// The watcher's keys never reach the game: while waiting, Ctrl-C or q (or Q) stops watching,
// and every other key is dropped. When the recording's game has ended without its end (the
// player's connection dropped) the watching ends where it stopped, and anything the game
// would write after that is not shown.
#pragma once

#include <functional>

#include "devices/forwarding_device.hpp"
#include "recordings/recording_follower.hpp"

namespace x7 {

class WatchDevice final : public ForwardingDevice {
public:
    // Waits up to `milliseconds`, or until change_fd (unless negative) is readable, or until
    // the watcher presses a key; false when the watcher has gone (nobody reads the output).
    using Wait = std::function<bool(int change_fd, long milliseconds)>;

    // `watcher_keys`: the inner device's keys are the watcher's, taken while waiting.
    WatchDevice(Device& inner, RecordingFollower& follower, Wait wait, bool watcher_keys);

    void show_char(unsigned char c) override;
    void show_text(std::string_view text) override;
    void line_end() override;
    void clear_screen() override;
    void bell() override;
    void show_entry(std::string_view text, std::size_t cursor, int start_column) override;

    KeyPoll poll_key() override { return next_key(false); }
    KeyPoll wait_key() override { return next_key(true); }
    KeyPoll wait_answer_key() override { return next_key(true); }
    void pause(long milliseconds) override;
    void delay(long milliseconds) override;
    long hundredths_since_midnight() override;

    enum class Stop {
        none,          // still watching, or the game came to its end
        left,          // the watcher pressed Ctrl-C or q, or the watcher's streams ended
        game_stopped,  // the recording's game ended before it came to its end
        damaged,       // a line that is not a recording's (the follower's problem says)
        mismatch       // an event of another kind than the game took
    };
    Stop stop() const { return stop_; }

private:
    // The next event of this kind, waiting for it when `wait`; false when there is none (yet,
    // or any more: then stop() says why).
    bool next_event(RecordedEvent::Kind kind, bool wait, RecordedEvent& event);
    KeyPoll next_key(bool wait);
    // One wait for the recording to change, then the watcher's keys.
    void wait_for_change(long milliseconds);
    void take_watcher_keys();
    bool shown() const { return stop_ == Stop::none; }

    RecordingFollower& follower_;
    Wait wait_;
    bool watcher_keys_;
    Stop stop_ = Stop::none;
};

}  // namespace x7
