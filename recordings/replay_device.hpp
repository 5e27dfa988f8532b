// The one replay of a recorded game, for --replay, --resume, --watch and --cast: it hands
// the recorded keys and clock readings to the game in order, and to the device below only
// what the game writes. Its pace is one of three:
//
//   at once      every event at once, pauses skipped (pipes, plain lines, a resume, a cast)
//   timed        each event at its recorded time over the speed (--replay on a terminal)
//   following    a recording a game is still writing, each event as its line is written
//                (--watch)
//
// At once or timed, when the recording ends (or is ended) with a person at the terminal,
// that person takes over: keys, clock and pauses are the device's again; that is when the
// replay turns live. While a timed replay waits, a key pressed skips the wait and is
// dropped, and Ctrl-C ends the replay there (as does a terminal gone away during a wait). A
// Ctrl-C recorded at a line entry stopped the recorded game and is where a replay that hands
// over does so, so that a game stopped that way goes on. On pipes the end of the recording
// is the end of the input.
//
// Following, the events already written are handed over at once (the pauses of the game
// skipped while there are more), then each new one the moment its line is written; every
// pause and delay of the game is then as long as the player's, or ends as soon as the next
// line comes. The watcher's keys never reach the game: while waiting, Ctrl-C or q (or Q)
// stops watching, and every other key is dropped. When the recording's game has ended
// without its end (the player's connection dropped) the watching ends where it stopped, and
// anything the game would write after that is not shown.
//
// It is also the clock of a new recording made beside it (the recorded times while it
// replays, then the time since the hand-over added to the last of them), and the recorded
// game's time now, for the cast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "devices/forwarding_device.hpp"
#include "recordings/event_source.hpp"
#include "recordings/recording_device.hpp"

namespace x7 {

struct ReplayPace {
    // Following: waits up to `milliseconds`, or until change_fd (unless negative) is
    // readable, or until the watcher presses a key; false when the watcher has gone (nobody
    // reads the output).
    using Wait = std::function<bool(int change_fd, long milliseconds)>;

    // At once; `person`: a person takes over at the end (plain lines on a terminal).
    static ReplayPace at_once(bool person = false) {
        return ReplayPace{false, 100, person, {}, false};
    }
    // Each event at its time over the speed (100 is the recorded pace, 200 twice as fast),
    // watched by a person, who takes over at the end.
    static ReplayPace timed(long speed_percent) {
        return ReplayPace{true, speed_percent, true, {}, false};
    }
    // Following a recording being written; `watcher_keys`: the device's keys are the
    // watcher's, taken while waiting.
    static ReplayPace following(Wait wait, bool watcher_keys) {
        return ReplayPace{false, 100, false, std::move(wait), watcher_keys};
    }

    bool paced = false;         // timed
    long speed_percent = 100;   // timed: its speed
    bool person = false;        // a person takes over at the end
    Wait follow_wait;           // set when following
    bool watcher_keys = false;  // following: the device's keys are the watcher's

    bool hands_over() const { return !follows() && (paced || person); }
    bool follows() const { return static_cast<bool>(follow_wait); }
};

class ReplayDevice final : public ForwardingDevice, public GameClock {
public:
    // `gone_live` is called once, at the first key the game asks for beyond the recording.
    ReplayDevice(Device& inner, EventSource& events, ReplayPace pace, GameClock& live_clock,
                 std::function<void()> gone_live = {});
    ReplayDevice(Device& inner, RecordedEvents events, ReplayPace pace, GameClock& live_clock,
                 std::function<void()> gone_live = {});
    ReplayDevice(Device& inner, std::vector<RecordedEvent> events, ReplayPace pace,
                 GameClock& live_clock);

    void show_char(unsigned char c) override;
    void show_text(std::string_view text) override;
    void line_end() override;
    void clear_screen() override;
    void bell() override;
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
    bool replaying() const;
    // True once the game has asked for a key beyond its recording.
    bool live() const { return gone_live_now_; }
    // True once its terminal went away while the replay waited, which ended the replay
    // there: nobody took the game over.
    bool watcher_gone() const { return watcher_gone_; }
    // The line of the recording (the version line is line 1) whose event the game did not
    // take: it asked for a key where the recording has a clock reading, or the other way
    // round, and the replay ended there. Only a recording made by another version of the
    // game, or edited, can do that.
    std::optional<std::size_t> mismatch_line() const { return mismatch_line_; }
    // The recorded game's time now, in milliseconds: that of the last event taken, and later
    // by the pauses the game made since, as far as the next event.
    long long recorded_now() const { return recorded_now_; }

    // Why following stopped.
    enum class Stop {
        none,          // still following, or the game came to its end
        left,          // the watcher pressed Ctrl-C or q, or the watcher's streams ended
        game_stopped,  // the recording's game ended before it came to its end
        damaged,       // a line that is not a recording's (the source says which)
        mismatch       // an event of another kind than the game took
    };
    Stop stop() const { return stop_; }

private:
    // The events are `events`, or else those `owned` holds.
    ReplayDevice(Device& inner, std::unique_ptr<EventSource> owned, EventSource* events,
                 ReplayPace pace, GameClock& live_clock, std::function<void()> gone_live);

    KeyPoll next_key(KeyCall call);
    // The next event when it is of this kind; otherwise the replay ends (a mismatch when
    // events were left).
    const RecordedEvent* next_of(RecordedEvent::Kind kind);
    RecordedEvent take();  // hands the next event over
    void hand_over();
    // Waits until the live time `until`, or until a key is pressed: the key is dropped and
    // the next event is due at once, or for Ctrl-C, the replay is over.
    void wait_until(std::int64_t until);
    std::int64_t due(std::int64_t at) const;  // on the live clock
    // Recorded time passes by `milliseconds` (without limit when negative), up to the next
    // event.
    void pass(long milliseconds);

    // Following: the next event of this kind, waiting for it when `wait`; false when there
    // is none (yet, or any more: then stop() says why).
    bool follow(RecordedEvent::Kind kind, bool wait, RecordedEvent& event);
    KeyPoll follow_key(bool wait);
    void follow_pause(long milliseconds);
    // One wait for the recording to change, then the watcher's keys.
    void wait_for_change(long milliseconds);
    void take_watcher_keys();
    bool shown() const { return stop_ == Stop::none; }

    std::unique_ptr<EventSource> owned_;  // the events, when they were given as a list
    EventSource& events_;
    ReplayPace pace_;
    GameClock& live_;
    std::function<void()> gone_live_;
    std::size_t taken_ = 0;          // events handed over so far
    bool over_ = false;              // ended before the events were all taken
    bool gone_live_now_ = false;     // the game asked for a key beyond the recording
    bool in_entry_ = false;          // a line entry is being edited
    bool watcher_gone_ = false;      // the terminal went away during a wait
    std::int64_t start_ = 0;         // live time that recorded time 0 stands for, at speed
    std::int64_t last_time_ = 0;     // recorded time of the last event handed over
    std::int64_t handed_over_ = -1;  // live time the player's time counts from, -1 before
    long long recorded_now_ = 0;     // the recorded game's time now
    std::optional<std::size_t> mismatch_line_;
    Stop stop_ = Stop::none;
};

}  // namespace x7
