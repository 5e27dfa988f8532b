// The recording and replay devices, in the process: the lines a recording gets as the game
// takes its inputs, a whole game recorded and replayed to the same screen, and the pace of a
// replay on a terminal (its speed, a key that skips a wait, the hand-over to the player),
// kept on a pretend clock so that no test waits.
#include "recordings/recording_device.hpp"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "commands/game_loop.hpp"
#include "devices/posix_io.hpp"
#include "recordings/replay_device.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"

namespace x7::test {
namespace {

class PretendClock final : public GameClock {
public:
    std::int64_t now = 0;
    std::int64_t tick = 0;  // how far each reading moves it on, as a real clock does
    std::int64_t milliseconds() override { return now += tick; }
};

// A pipe whose reader takes, without waiting, what has been written so far.
class Pipe {
public:
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) {
            read_ = fds[0];
            write_ = fds[1];
            ::fcntl(read_, F_SETFL, O_NONBLOCK);
        }
    }
    ~Pipe() {
        ::close(read_);
        ::close(write_);
    }
    int writer() const { return write_; }
    std::string take() {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
        return bytes;
    }

private:
    int read_ = -1;
    int write_ = -1;
};

RecordedEvent key_at(std::int64_t milliseconds, Key key) {
    return {RecordedEvent::Kind::key, milliseconds, 0, key};
}

RecordedEvent clock_at(std::int64_t milliseconds, long hundredths) {
    return {RecordedEvent::Kind::clock, milliseconds, hundredths, {}};
}

// The keys a replay hands over until it has no more, each with the time it came.
struct TakenKeys {
    std::vector<Key> keys;
    std::vector<std::int64_t> at;
};
TakenKeys take_keys(ReplayDevice& replay, const PretendClock& clock) {
    TakenKeys taken;
    for (KeyPoll poll; (poll = replay.wait_key()).status == KeyPoll::Status::key;) {
        taken.keys.push_back(poll.key);
        taken.at.push_back(clock.now);
    }
    return taken;
}

TEST(RecordingDevice, WritesEachInputTheMomentItPasses) {
    TestDevice inner("s\x1b[A\n", 4529678);
    PretendClock clock;
    Pipe file;
    RecordingDevice recording(inner, file.writer(), clock);
    EXPECT_EQ(file.take(), "x7bomber recording 1\n");
    clock.now = 5;
    EXPECT_EQ(recording.wait_key().key, char_key('s'));
    EXPECT_EQ(file.take(), "5 key s\n");
    clock.now = 7;
    EXPECT_EQ(recording.hundredths_since_midnight(), 4529678);
    EXPECT_EQ(file.take(), "7 clock 45296.78\n");
    clock.now = 1234;
    EXPECT_EQ(recording.poll_key().key, extended_key(scan::up));
    EXPECT_EQ(recording.wait_key().key, char_key(code::enter));
    EXPECT_EQ(file.take(), "1234 key Up\n1234 key Enter\n");
    EXPECT_EQ(recording.wait_key().status, KeyPoll::Status::ended);
    EXPECT_EQ(file.take(), "");
    EXPECT_EQ(recording.lines_written(), 5u);
    EXPECT_EQ(recording.write_error(), 0);
}

TEST(RecordingDevice, AFailedWriteStopsTheRecordingNotTheGame) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    TestDevice inner("st", 100);
    PretendClock clock;
    RecordingDevice recording(inner, full, clock);
    EXPECT_EQ(recording.write_error(), ENOSPC);
    EXPECT_EQ(recording.wait_key().key, char_key('s'));
    EXPECT_EQ(recording.hundredths_since_midnight(), 100);
    EXPECT_EQ(recording.wait_key().key, char_key('t'));
    EXPECT_EQ(recording.lines_written(), 0u);
    ::close(full);
}

// A clock that runs past the largest time a line may hold (a game resumed from a replay near
// it) is written as that time, which reads back: the file never holds a line it refuses.
TEST(RecordingDevice, TimesBeyondTheRangeAreWrittenAtItsEnd) {
    TestDevice inner("ab", 100);
    PretendClock clock;
    Pipe file;
    RecordingDevice recording(inner, file.writer(), clock);
    clock.now = recording_max_milliseconds - 1;
    recording.wait_key();
    clock.now = recording_max_milliseconds + 5;
    recording.hundredths_since_midnight();
    clock.now = std::numeric_limits<std::int64_t>::max();
    recording.wait_key();
    const std::string text = file.take();
    EXPECT_EQ(text,
              "x7bomber recording 1\n999999999998 key a\n999999999999 clock 1.00\n"
              "999999999999 key b\n");
    EXPECT_FALSE(parse_recording(text).error);
}

// A write that fails part-way leaves no part of its line in the file: a disk that fills
// within the third line, on the file system of /tmp and on tmpfs, is cut back to the two
// whole lines.
TEST(RecordingDevice, AWriteThatFailsPartWayIsCutOff) {
    for (const std::string dir : {"/tmp", "/dev/shm"}) {
        struct stat status {};
        if (::stat(dir.c_str(), &status) != 0) continue;
        SCOPED_TRACE(dir);
        std::string name = dir + "/x7cut.XXXXXX";
        const int fd = ::mkstemp(name.data());
        ASSERT_GE(fd, 0);
        ::unlink(name.c_str());
        posix_io::Syscalls& calls = posix_io::syscalls();
        const posix_io::Syscalls saved = calls;
        static int writes;
        static off_t cut_to;
        static posix_io::Syscalls real;
        writes = 0;
        cut_to = -1;
        real = saved;
        calls.write = [](int out, const void* bytes, std::size_t size) -> ssize_t {
            if (++writes < 3) return real.write(out, bytes, size);
            if (writes == 3) return real.write(out, bytes, size / 2);  // the disk fills
            errno = ENOSPC;
            return -1;
        };
        calls.ftruncate = [](int out, off_t size) {
            cut_to = size;
            return real.ftruncate(out, size);
        };
        TestDevice inner("abc", 100);
        PretendClock clock;
        RecordingDevice recording(inner, fd, clock);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(recording.wait_key().key, char_key("abc"[i]));
        calls = saved;
        const std::string whole = "x7bomber recording 1\n0 key a\n";
        EXPECT_EQ(recording.write_error(), ENOSPC);
        EXPECT_EQ(recording.lines_written(), 2u);
        EXPECT_EQ(cut_to, static_cast<off_t>(whole.size()));
        std::string text(64, '\0');
        const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
        ASSERT_GE(n, 0);
        text.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(text, whole);
        ::close(fd);
    }
}

// The wrappers ask their device for an answer as an answer: where keys come a line at a time,
// the rest of the answer's line goes with it, and the next key is the next line's.
TEST(RecordingDevice, AnAnswerPassesThroughTheWrappersAsAnAnswer) {
    const std::string lines = "yes\nst\n";
    PretendClock clock;
    Pipe file;
    TestDevice recorded(lines, 0, KeyArrival::by_line);
    RecordingDevice recording(recorded, file.writer(), clock);
    TestDevice handed_over(lines, 0, KeyArrival::by_line);
    ReplayDevice replay(handed_over, std::vector<RecordedEvent>{}, ReplayPace::timed(100), clock);
    TestDevice seeded_inner(lines, 0, KeyArrival::by_line);
    SeededClockDevice seeded(seeded_inner, 0);
    for (Device* device : {static_cast<Device*>(&recording), static_cast<Device*>(&replay),
                           static_cast<Device*>(&seeded)}) {
        EXPECT_EQ(device->wait_answer_key().key, char_key('y'));
        EXPECT_EQ(device->wait_key().key, char_key('s'));
    }
    EXPECT_EQ(file.take(), "x7bomber recording 1\n0 key y\n0 key s\n");
}

// The whole program's loop on the test device, recorded, then replayed from the recording
// alone: the same screen, both missions seeded by the recorded clock readings.
TEST(ReplayDevice, AReplayedGameIsTheRecordedGame) {
    const std::string keys = read_file(X7_TRANSCRIPTS "/mission_fuel_again.keys");
    ASSERT_FALSE(keys.empty());
    Pipe file;
    std::string recorded_screen;
    {
        TestDevice screen(keys, 4529678);
        PretendClock clock;
        RecordingDevice recording(screen, file.writer(), clock);
        Console console(recording);
        MissionState state;
        play_game(console, state);
        recorded_screen = screen.transcript();
    }
    const ParsedRecording parsed = parse_recording(file.take());
    ASSERT_FALSE(parsed.error);
    int clock_readings = 0;
    for (const RecordedEvent& event : parsed.events) {
        clock_readings += event.kind == RecordedEvent::Kind::clock;
    }
    EXPECT_GE(clock_readings, 2);  // a mission after the first

    TestDevice screen("", 1);  // another time of day, and no keys of its own
    PretendClock clock;
    ReplayDevice replay(screen, parsed.events, ReplayPace::at_once(), clock);
    Console console(replay);
    MissionState state;
    play_game(console, state);
    EXPECT_EQ(screen.transcript(), recorded_screen);
    EXPECT_FALSE(replay.mismatch_line());
}

TEST(ReplayDevice, OnPipesTheRecordingIsTheWholeInput) {
    TestDevice inner("zz", 123);
    PretendClock clock;
    ReplayDevice replay(inner,
                        {key_at(0, char_key(13)), clock_at(1, 4529678), key_at(2, char_key('s')),
                         key_at(3, char_key(code::ctrl_c))},
                        ReplayPace::at_once(), clock);
    EXPECT_EQ(replay.wait_key().key, char_key(13));
    EXPECT_EQ(replay.hundredths_since_midnight(), 4529678);
    replay.pause(3021);
    replay.delay(500);
    EXPECT_EQ(replay.poll_key().key, char_key('s'));
    replay.show_entry("", 0, 1);  // on pipes even the Ctrl-C that ends an entry is replayed
    EXPECT_EQ(replay.wait_key().key, char_key(code::ctrl_c));
    EXPECT_FALSE(replay.replaying());
    EXPECT_EQ(replay.wait_key().status, KeyPoll::Status::ended);
    EXPECT_EQ(replay.hundredths_since_midnight(), 123);  // a reading beyond: the device's
    EXPECT_EQ(inner.pauses(), std::vector<long>{});
    EXPECT_EQ(inner.wait_key().key, char_key('z'));  // the device's keys were never read
    EXPECT_FALSE(replay.mismatch_line());
}

TEST(ReplayDevice, AnEventTheGameDoesNotTakeEndsTheReplay) {
    struct Case {
        bool game_reads_clock;  // else it asks for a key
        std::size_t line;
    };
    for (const Case& c : {Case{true, 3}, Case{false, 4}}) {
        TestDevice inner("", 123);
        PretendClock clock;
        ReplayDevice replay(inner,
                            {key_at(0, char_key('a')), key_at(0, char_key('b')),
                             clock_at(0, 4529678), key_at(0, char_key('c'))},
                            ReplayPace::at_once(), clock);
        EXPECT_EQ(replay.wait_key().key, char_key('a'));
        if (c.game_reads_clock) {
            EXPECT_EQ(replay.hundredths_since_midnight(), 123);
        } else {
            EXPECT_EQ(replay.wait_key().key, char_key('b'));
            EXPECT_EQ(replay.wait_key().status, KeyPoll::Status::ended);
        }
        EXPECT_FALSE(replay.replaying());
        EXPECT_EQ(replay.mismatch_line(), c.line);
        EXPECT_EQ(replay.wait_key().status, KeyPoll::Status::ended);
    }
}

// A terminal on the pretend clock, with a person who presses keys at given times: waits and
// pauses move the clock on to the time they end.
class PretendTerminal final : public Device {
public:
    PretendTerminal(PretendClock& clock, std::vector<std::pair<std::int64_t, Key>> presses)
        : clock_(clock), presses_(std::move(presses)) {}

    std::vector<long> pauses;  // as asked for

    void show_char(unsigned char) override {}
    void line_end() override {}
    void clear_screen() override {}
    void bell() override {}
    void set_cursor_shape(CursorShape) override {}
    KeyPoll poll_key() override {
        if (hang_up_at >= 0 && clock_.now >= hang_up_at) return KeyPoll{KeyPoll::Status::ended, {}};
        if (next_ == presses_.size() || presses_[next_].first > clock_.now) {
            return KeyPoll{KeyPoll::Status::none, {}};
        }
        return KeyPoll{KeyPoll::Status::key, presses_[next_++].second};
    }
    KeyPoll wait_key() override {
        if (next_ == presses_.size() || (hang_up_at >= 0 && clock_.now >= hang_up_at)) {
            return KeyPoll{KeyPoll::Status::ended, {}};
        }
        clock_.now = std::max(clock_.now, presses_[next_].first);
        return KeyPoll{KeyPoll::Status::key, presses_[next_++].second};
    }
    void pause(long milliseconds) override {
        pauses.push_back(milliseconds);
        std::int64_t end = clock_.now + milliseconds;
        if (next_ < presses_.size() && presses_[next_].first > clock_.now) {
            end = std::min(end, presses_[next_].first);
        }
        if (hang_up_at > clock_.now) end = std::min(end, hang_up_at);
        clock_.now = end;
    }
    void delay(long milliseconds) override { clock_.now += milliseconds; }
    long hundredths_since_midnight() override { return 999; }

    std::int64_t hang_up_at = -1;  // from then on the terminal is gone, unless negative

private:
    PretendClock& clock_;
    std::vector<std::pair<std::int64_t, Key>> presses_;
    std::size_t next_ = 0;
};

const std::vector<RecordedEvent> three_keys = {
    key_at(1000, char_key('a')), key_at(1500, char_key('b')), key_at(4000, char_key('c'))};

TEST(ReplayDevice, OnATerminalEachKeyComesAtItsTimeOverTheSpeed) {
    struct Case {
        long speed_percent;
        std::vector<std::int64_t> times;
    };
    const Case cases[] = {
        {100, {1000, 1500, 4000}},
        {200, {500, 750, 2000}},
        {10000, {10, 15, 40}},
        {50, {2000, 3000, 8000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed_percent);
        PretendClock clock;
        PretendTerminal terminal(clock, {});
        ReplayDevice replay(terminal, three_keys, ReplayPace::timed(c.speed_percent), clock);
        std::vector<std::int64_t> times;
        for (const RecordedEvent& event : three_keys) {
            EXPECT_EQ(replay.wait_key().key, event.key);
            times.push_back(clock.now);
        }
        EXPECT_EQ(times, c.times);
    }
}

TEST(ReplayDevice, APressedKeySkipsTheWaitAndIsDropped) {
    PretendClock clock;
    PretendTerminal terminal(clock, {{200, char_key('x')}, {9000, char_key('y')}});
    ReplayDevice replay(terminal, three_keys, ReplayPace::timed(100), clock);
    EXPECT_EQ(replay.wait_key().key, char_key('a'));
    EXPECT_EQ(clock.now, 200);
    EXPECT_EQ(replay.wait_key().key, char_key('b'));
    EXPECT_EQ(clock.now, 700);  // 500 after the first, as recorded
    EXPECT_EQ(replay.wait_key().key, char_key('c'));
    EXPECT_EQ(clock.now, 3200);
    EXPECT_EQ(replay.wait_key().key, char_key('y'));  // the player's own key, at the end
    EXPECT_EQ(clock.now, 9000);
}

TEST(ReplayDevice, OnATerminalThePlayerTakesOver) {
    struct Case {
        const char* name;
        std::vector<RecordedEvent> events;
        std::vector<std::pair<std::int64_t, Key>> presses;
        bool in_entry;                 // the game waits at a line entry
        std::vector<Key> keys;         // the game gets
        std::vector<std::int64_t> at;  // at these times
    };
    const Key ctrl_c = char_key(code::ctrl_c);
    const Case cases[] = {
        {"at the end of the recording",
         three_keys,
         {{5000, char_key('z')}},
         false,
         {char_key('a'), char_key('b'), char_key('c'), char_key('z')},
         {1000, 1500, 4000, 5000}},
        {"at a Ctrl-C pressed while it replays",
         three_keys,
         {{1200, ctrl_c}, {1300, char_key('z')}},
         false,
         {char_key('a'), char_key('z')},
         {1000, 1300}},
        {"at the recorded Ctrl-C that stopped the game at a line entry",
         {key_at(1000, char_key('s')), key_at(2000, ctrl_c)},
         {{3000, char_key('t')}},
         true,
         {char_key('s'), char_key('t')},
         {1000, 3000}},
        {"not at a recorded Ctrl-C outside a line entry",
         {key_at(1000, char_key('s')), key_at(2000, ctrl_c)},
         {{3000, char_key('t')}},
         false,
         {char_key('s'), ctrl_c, char_key('t')},
         {1000, 2000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PretendClock clock;
        PretendTerminal terminal(clock, c.presses);
        ReplayDevice replay(terminal, c.events, ReplayPace::timed(100), clock);
        if (c.in_entry) replay.show_entry("", 0, 10);
        const TakenKeys taken = take_keys(replay, clock);
        EXPECT_EQ(taken.keys, c.keys);
        EXPECT_EQ(taken.at, c.at);
        EXPECT_FALSE(replay.replaying());
    }
}

// Plain lines on a terminal: the recording is handed over at once, with no wait and no
// pause, and where it ends (or at the Ctrl-C that stopped it in a line entry) the person
// at the keyboard plays on.
TEST(ReplayDevice, OnPlainLinesThePersonTakesOverWithoutWaiting) {
    const Key ctrl_c = char_key(code::ctrl_c);
    struct Case {
        const char* name;
        std::vector<RecordedEvent> events;
        std::vector<Key> keys;  // the game gets
    };
    const Case cases[] = {
        {"at the end of the recording",
         three_keys,
         {char_key('a'), char_key('b'), char_key('c'), char_key('z')}},
        {"at the recorded Ctrl-C of a line entry",
         {key_at(1000, char_key('s')), key_at(2000, ctrl_c), key_at(3000, char_key('x'))},
         {char_key('s'), char_key('z')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PretendClock clock;
        PretendTerminal terminal(clock, {{5000, char_key('z')}});
        ReplayDevice replay(terminal, c.events, ReplayPace::at_once(true), clock);
        replay.show_entry("", 0, 10);
        replay.pause(3021);
        const TakenKeys taken = take_keys(replay, clock);
        EXPECT_EQ(taken.keys, c.keys);
        // Every replayed key at once; the person's when pressed.
        std::vector<std::int64_t> expected(c.keys.size() - 1, 0);
        expected.push_back(5000);
        EXPECT_EQ(taken.at, expected);
        EXPECT_TRUE(terminal.pauses.empty());
    }
}

// A terminal that goes away while the replay waits for its next event ends the replay
// there: nothing more is waited for, however far off the event is.
TEST(ReplayDevice, ATerminalThatGoesAwayEndsTheWait) {
    PretendClock clock;
    PretendTerminal terminal(clock, {});
    terminal.hang_up_at = 1200;
    const std::vector<RecordedEvent> far = {key_at(1000, char_key('a')),
                                            key_at(999999999, char_key('b'))};
    ReplayDevice replay(terminal, far, ReplayPace::timed(100), clock);
    EXPECT_EQ(replay.wait_key().key, char_key('a'));
    EXPECT_EQ(replay.wait_key().status, KeyPoll::Status::ended);
    EXPECT_EQ(clock.now, 1200);
    EXPECT_FALSE(replay.replaying());
    EXPECT_FALSE(replay.mismatch_line());
}

// A pause lasts as recorded: its length over the speed, or less when the recorded player
// pressed a key to end it, which is then the next event.
TEST(ReplayDevice, APauseLastsAsItDidWhenRecorded) {
    struct Case {
        std::int64_t next_key_at;
        long speed_percent;
        std::int64_t pause_ends;
    };
    for (const Case& c : {Case{5000, 100, 3021}, Case{1000, 100, 1000}, Case{5000, 200, 1510},
                          Case{1000, 200, 500}}) {
        PretendClock clock;
        PretendTerminal terminal(clock, {});
        ReplayDevice replay(terminal, {key_at(c.next_key_at, char_key('k'))},
                            ReplayPace::timed(c.speed_percent), clock);
        replay.pause(3021);
        EXPECT_EQ(clock.now, c.pause_ends) << c.next_key_at << " " << c.speed_percent;
        replay.delay(500);
        EXPECT_EQ(clock.now, c.pause_ends + 500 * 100 / c.speed_percent);
    }
}

// Beside a replay, a new recording gets the recorded times, then the time the player takes.
TEST(ReplayDevice, ANewRecordingKeepsTheRecordedTimes) {
    PretendClock clock;
    PretendTerminal terminal(clock, {{2000, char_key('z')}});
    ReplayDevice replay(terminal, three_keys, ReplayPace::timed(1000), clock);
    std::vector<std::int64_t> times;
    for (int i = 0; i < 4; ++i) {
        replay.wait_key();
        times.push_back(replay.milliseconds());
    }
    // The last recorded key came at 400 on the clock; the player's 1600 later.
    EXPECT_EQ(times, (std::vector<std::int64_t>{1000, 1500, 4000, 5600}));

    // A real clock moves on between the moment a key is handed over and the reading for it:
    // the last replayed key keeps its recorded time all the same.
    PretendClock ticking;
    ticking.tick = 1;
    TestDevice no_keys("", 0);
    ReplayDevice on_pipes(no_keys, three_keys, ReplayPace::at_once(), ticking);
    times.clear();
    while (on_pipes.wait_key().status == KeyPoll::Status::key) {
        times.push_back(on_pipes.milliseconds());
    }
    EXPECT_EQ(times, (std::vector<std::int64_t>{1000, 1500, 4000}));
}

// The cast's clock: the recorded time of the last event taken, moved on by the pauses and
// delays the game makes, but never past the next event, which ended them when it was played.
TEST(ReplayDevice, TheRecordedTimeNowIsTheCastsClock) {
    TestDevice screen;
    PretendClock clock;
    ReplayDevice replay(screen, three_keys, ReplayPace::at_once(), clock);
    EXPECT_EQ(replay.recorded_now(), 0);
    replay.pause(300);
    EXPECT_EQ(replay.recorded_now(), 300);
    replay.pause(5000);  // the first key came at 1000
    EXPECT_EQ(replay.recorded_now(), 1000);
    EXPECT_EQ(replay.wait_key().key, char_key('a'));
    EXPECT_EQ(replay.recorded_now(), 1000);
    replay.delay(200);
    EXPECT_EQ(replay.recorded_now(), 1200);
    replay.pause(-1);  // without limit: until the next key
    EXPECT_EQ(replay.recorded_now(), 1500);
    EXPECT_EQ(replay.wait_key().key, char_key('b'));
    EXPECT_EQ(replay.wait_key().key, char_key('c'));
    EXPECT_EQ(replay.recorded_now(), 4000);
    replay.pause(-1);  // no event left to end it
    EXPECT_EQ(replay.recorded_now(), 4000);
    replay.pause(250);
    EXPECT_EQ(replay.recorded_now(), 4250);
}

// The call when the replay turns live comes once, at the first key the game asks for once
// the replay has handed every event over or ended early: not at the last event's key, nor at
// the call that found the mismatch, but at the call after either.
TEST(ReplayDevice, TheReplayTurnsLiveAtTheFirstKeyBeyondIt) {
    struct Case {
        const char* name;
        ReplayPace pace;
        std::vector<RecordedEvent> events;
    };
    const Case cases[] = {
        {"a person takes over", ReplayPace::at_once(true), {key_at(0, char_key('a'))}},
        {"on pipes", ReplayPace::at_once(), {key_at(0, char_key('a'))}},
        {"a mismatch ends it early", ReplayPace::at_once(true), {clock_at(0, 5)}},
        {"timed", ReplayPace::timed(100), {key_at(0, char_key('a'))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice person("xy");
        PretendClock clock;
        PulledEvents events(c.events);
        int calls = 0;
        ReplayDevice replay(person, events, c.pace, clock, [&] { ++calls; });
        replay.wait_key();
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(replay.live());
        replay.wait_key();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(replay.live());
        replay.wait_key();
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
}  // namespace x7::test
