// A fuzz target for the recording writer and the replay device together: any sequence of
// keys and clock readings, at any times, is recorded into a file, and that file, read back
// as --replay reads it, replays as the very same events, never refused.
//
// The input is a list of events of seven bytes each: a kind (an even byte for a key), two
// bytes of the key or three of the clock reading, and three bytes by which the recording's
// clock moves on (their top bit makes the step 2^30 times larger, so that times run past the
// range a line may hold).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/fuzz_failure.hpp"
#include "recordings/recording_device.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/replay_device.hpp"

namespace {

using x7::fuzz::fail;

// The clock of the recording: moved on by each event's step.
class SteppedClock final : public x7::GameClock {
public:
    std::int64_t now = 0;
    std::int64_t milliseconds() override { return now; }
};

// A device that gives the keys and clock readings it is handed, and nothing else.
class ScriptedDevice final : public x7::Device {
public:
    std::deque<x7::Key> keys;
    long hundredths = 0;

    void show_char(unsigned char) override {}
    void line_end() override {}
    void clear_screen() override {}
    void bell() override {}
    void set_cursor_shape(x7::CursorShape) override {}
    x7::KeyPoll poll_key() override { return wait_key(); }
    x7::KeyPoll wait_key() override {
        if (keys.empty()) return x7::KeyPoll{x7::KeyPoll::Status::ended, {}};
        const x7::Key key = keys.front();
        keys.pop_front();
        return x7::KeyPoll{x7::KeyPoll::Status::key, key};
    }
    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override { return hundredths; }
};

struct Event {
    bool key;
    x7::Key pressed;
    long hundredths;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/x7fuzz.XXXXXX";
    const int made = ::mkstemp(path);
    if (made < 0) fail("no scratch file");
    ::close(made);
    ::unlink(path);  // the recording makes its own file, as --record does

    std::vector<Event> events;
    {
        const x7::CreatedRecording created = x7::create_recording(path);
        if (created.fd < 0) fail("the recording was not made");
        ScriptedDevice inner;
        SteppedClock clock;
        x7::RecordingDevice recording(inner, created.fd, clock,
                                      x7::RecordingDevice::VersionLine::written);
        for (std::size_t at = 0; at + 7 <= size; at += 7) {
            const std::uint8_t* e = data + at;
            std::int64_t step = (std::int64_t{e[4] & 0x7f} << 16) | (e[5] << 8) | e[6];
            if ((e[4] & 0x80) != 0) step <<= 30;
            clock.now = std::min<std::int64_t>(clock.now + step, std::int64_t{1} << 62);
            Event event{e[0] % 2 == 0, {}, 0};
            if (event.key) {
                event.pressed = e[1] == 0 ? x7::extended_key(e[2]) : x7::char_key(e[1]);
                inner.keys.push_back(event.pressed);
                if (recording.wait_key().key != event.pressed) fail("the key did not pass");
            } else {
                event.hundredths = ((e[1] << 16) | (e[2] << 8) | e[3]) % x7::hundredths_per_day;
                inner.hundredths = event.hundredths;
                if (recording.hundredths_since_midnight() != event.hundredths) {
                    fail("the clock reading did not pass");
                }
            }
            events.push_back(event);
        }
        if (recording.write_error() != 0) fail("a write failed");
        if (recording.lines_written() != events.size() + 1) fail("a line was not written");
        ::close(created.fd);
    }

    x7::LoadedRecording loaded = x7::load_recording(path);
    ::unlink(path);
    if (!loaded.problem.empty()) {
        std::fprintf(stderr, "%s\n", loaded.problem.c_str());
        fail("the recording was refused");
    }
    ScriptedDevice nothing;
    SteppedClock live;
    x7::RecordingFile& file = *loaded.file;
    x7::ReplayDevice replay(
        nothing, [&file] { return file.next(); }, x7::ReplayPace::at_once(), live);
    std::int64_t earlier = 0;
    for (const Event& event : events) {
        if (event.key) {
            const x7::KeyPoll poll = replay.wait_key();
            if (poll.status != x7::KeyPoll::Status::key || !(poll.key == event.pressed)) {
                fail("the replay gave another key");
            }
        } else if (replay.hundredths_since_midnight() != event.hundredths) {
            fail("the replay gave another clock reading");
        }
        if (replay.milliseconds() < earlier) fail("the replayed times went back");
        earlier = replay.milliseconds();
    }
    if (replay.replaying() || replay.mismatch_line())
        fail("the replay did not end with the events");
    if (replay.wait_key().status != x7::KeyPoll::Status::ended) fail("the replay went on");
    if (!loaded.file->problem(path).empty()) fail("the second reading differed");
    return 0;
}
