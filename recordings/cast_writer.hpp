// A recorded game as an asciicast, version 2, for asciinema's player: what a terminal of
// 80 by 25 would have been sent (the ANSI screen's bytes), at the times they were shown.
//
//   {"version": 2, "width": 80, "height": 25}      the header line
//   [0.000, "o", "\u001b[H\u001b[2J..."]           the output of each flush, in seconds
//
// Output is shown at the recorded time of the last key or clock reading the game took,
// and later by the pauses the game made since, as far as the next recorded event.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devices/ansi_screen.hpp"
#include "devices/forwarding_device.hpp"
#include "recordings/recording_device.hpp"

namespace x7 {

// Above the replay: the time of the recorded game now, in milliseconds.
class CastClock final : public ForwardingDevice {
public:
    // `times` gives the recording's events in order, for their milliseconds; it is read one
    // event ahead of the game.
    CastClock(Device& replay, RecordedEvents times);

    KeyPoll poll_key() override { return taken(inner_.poll_key()); }
    KeyPoll wait_key() override { return taken(inner_.wait_key()); }
    KeyPoll wait_answer_key() override { return taken(inner_.wait_answer_key()); }
    long hundredths_since_midnight() override;
    void pause(long milliseconds) override;
    void delay(long milliseconds) override;

    long long now() const { return now_; }

private:
    KeyPoll taken(KeyPoll poll);
    void next_event();
    // Time passes by `milliseconds` (without limit when negative), up to the next event.
    void pass(long milliseconds);

    RecordedEvents times_;
    std::optional<long long> next_time_;  // of the next event the game takes, if any
    long long now_ = 0;
};

// The screen of the cast: an ANSI screen whose every flush is an event of the cast file.
// It has no keys (the replay has them all) and its pauses take no time.
class CastScreen final : public AnsiScreen {
public:
    explicit CastScreen(int fd);  // writes the header

    void keep_time_by(const CastClock& clock) { clock_ = &clock; }

    KeyPoll poll_key() override { return KeyPoll{KeyPoll::Status::ended, {}}; }
    KeyPoll wait_key() override { return KeyPoll{KeyPoll::Status::ended, {}}; }
    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override { return 0; }

    // The last output; then the errno of the first write that failed, or 0.
    int finish_cast();

private:
    int write_event(std::string_view bytes);

    int fd_;
    const CastClock* clock_ = nullptr;
    int error_ = 0;
};

// The bytes as a JSON string, quotes included; the bytes are UTF-8.
std::string json_string(std::string_view bytes);

}  // namespace x7
