// A recorded game as an asciicast, version 2, for asciinema's player: what a terminal of
// 80 by 25 would have been sent (the ANSI screen's bytes), at the times they were shown.
//
//   {"version": 2, "width": 80, "height": 25}      the header line
//   [0.000, "o", "\u001b[H\u001b[2J..."]           the output of each flush, in seconds
//
// Output is shown at the recorded time of the last key or clock reading the game took,
// and later by the pauses the game made since, as far as the next recorded event: the
// replay's recorded time (ReplayDevice::recorded_now).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/ansi_screen.hpp"
#include "recordings/replay_device.hpp"

namespace x7 {

// The cast's header line, its first.
std::string cast_header();

// The screen of the cast: an ANSI screen whose every flush is an event of the cast file.
// It has no keys (the replay has them all) and its pauses take no time. The file always
// ends at a whole line: a write that fails part-way (a full disk, the file-size limit) is
// cut back off the file, and nothing is written after it.
class CastScreen final : public AnsiScreen {
public:
    // fd: a cast file made with its header (create_new_file with cast_header()).
    explicit CastScreen(int fd);

    // Each flush at the time of the recorded game that `replay` plays on this screen.
    void keep_time_by(const ReplayDevice& replay) { replay_ = &replay; }

    KeyPoll poll_key() override { return KeyPoll{KeyPoll::Status::ended, {}}; }
    KeyPoll wait_key() override { return KeyPoll{KeyPoll::Status::ended, {}}; }
    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override { return 0; }

    // The last output; then the errno of the first write that failed, or 0.
    int finish_cast();

private:
    int write_event(std::string_view bytes);
    void write_line(const std::string& line);

    int fd_;
    const ReplayDevice* replay_ = nullptr;
    int error_ = 0;
    std::int64_t written_ = 0;  // bytes of the whole lines written: where a failure cuts back
};

// The bytes as a JSON string, quotes included; the bytes are UTF-8.
std::string json_string(std::string_view bytes);

}  // namespace x7
