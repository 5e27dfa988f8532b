// The replay that follows a recording being written (--watch), in the process: a recording
// file that the test writes as a player's game would, while a child process holds its lock as
// the game does; the game of the watcher's own on the test device. Behind the player nothing
// waits; level with it each pause waits for the player's next line, or as long as the pause;
// a game that stopped, a damaged line or an event the game does not take stop the watching,
// and what the game would write after that is not shown.
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "commands/game_loop.hpp"
#include "recordings/recording_device.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/recording_follower.hpp"
#include "recordings/replay_device.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"

namespace x7::test {
namespace {

constexpr long seed = 4529678;

class PretendClock final : public GameClock {
public:
    std::int64_t milliseconds() override { return now += 5; }
    std::int64_t now = 0;
};

// The screen a game shows on the test device with these keys.
std::string played(const std::string& keys) {
    TestDevice screen(keys, seed);
    Console console(screen);
    MissionState state;
    play_game(console, state);
    return screen.transcript();
}

// The lines of the recording of a game played with these keys, each with its line end.
std::vector<std::string> recorded(const std::string& keys) {
    ScratchFolder folder;
    const CreatedRecording file = create_recording(folder.path("game.rec"));
    {
        TestDevice screen(keys, seed);
        PretendClock clock;
        RecordingDevice recording(screen, file.fd, clock, RecordingDevice::VersionLine::written);
        Console console(recording);
        MissionState state;
        play_game(console, state);
    }
    ::close(file.fd);
    std::vector<std::string> lines = lines_of(read_file(folder.path("game.rec")));
    lines.pop_back();  // after the last line end
    for (std::string& line : lines) line += '\n';
    return lines;
}

void append(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// Another process holding the recording's lock, as the game that writes it does, until
// release() or the end of the test.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_WRONLY);
            const char locked = fd >= 0 && hold_game(fd) ? 'y' : 'n';
            if (::write(ready[1], &locked, 1) != 1) ::_exit(1);
            char ignored;
            ::close(hold[1]);
            while (::read(hold[0], &ignored, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        release_ = hold[1];
        char locked = 'n';
        locked_ = ::read(ready[0], &locked, 1) == 1 && locked == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (pid_ <= 0) return;
        ::close(release_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

struct Watched {
    std::string screen;
    ReplayDevice::Stop stop = ReplayDevice::Stop::none;
    std::vector<long> waits;  // the time each wait for the file allowed
};

// Watches the recording at `path`; each wait for it writes the next of `later` into it.
Watched watch(const std::string& path, std::vector<std::string> later,
              std::string watcher_keys = "", bool person = false,
              RecordingFollower::Changes changes = RecordingFollower::Changes::announced) {
    RecordingFollower follower(changes);
    EXPECT_EQ(follower.open(path), "");
    Watched watched;
    std::size_t next = 0;
    TestDevice screen(watcher_keys, 1);
    const ReplayPace following = ReplayPace::following(
        [&](int, long milliseconds) {
            watched.waits.push_back(milliseconds);
            if (next < later.size()) append(path, later[next++]);
            return true;
        },
        person);
    LiveClock live;
    ReplayDevice watching(screen, follower, following, live);
    Console console(watching);
    MissionState state;
    play_game(console, state);
    watched.screen = screen.transcript();
    watched.stop = watching.stop();
    return watched;
}

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < lines.size(); ++i) text += lines[i];
    return text;
}

const std::string keys = "kst\nqu\ny";

// Written all at once, the game is shown at once: not one wait, the briefing's pause too.
TEST(ReplayFollowing, BehindThePlayerNothingWaits) {
    ScratchFolder folder;
    const std::string path = folder.path("game.rec");
    const std::vector<std::string> lines = recorded(keys);
    write_file(path, joined(lines, 0, lines.size()));
    LockHolder game(path);
    ASSERT_TRUE(game.locked());
    const Watched watched = watch(path, {});
    EXPECT_EQ(watched.screen, played(keys));
    EXPECT_EQ(watched.stop, ReplayDevice::Stop::none);
    EXPECT_EQ(watched.waits, std::vector<long>{});
}

// Level with the player: the briefing's pause waits as long as the pause (or until the next
// line), and each key the game waits for is waited for; the screen is the player's.
TEST(ReplayFollowing, LevelWithThePlayerEachWaitIsForTheNextLine) {
    ScratchFolder folder;
    const std::string path = folder.path("game.rec");
    const std::vector<std::string> lines = recorded(keys);
    ASSERT_EQ(lines.size(), 10u);  // the version line, k, the clock, then seven keys
    write_file(path, joined(lines, 0, 3));
    LockHolder game(path);
    ASSERT_TRUE(game.locked());
    const Watched watched =
        watch(path, {joined(lines, 3, 6), joined(lines, 6, 9), joined(lines, 9, 10)});
    EXPECT_EQ(watched.screen, played(keys));
    EXPECT_EQ(watched.stop, ReplayDevice::Stop::none);
    ASSERT_EQ(watched.waits.size(), 3u);
    EXPECT_GT(watched.waits[0], 2900);  // the briefing's three seconds, less what has passed
    EXPECT_LE(watched.waits[0], 3022);
    EXPECT_EQ(watched.waits[1], 60'000);  // the longest wait without a look at the lock
    EXPECT_EQ(watched.waits[2], 60'000);

    // Without inotify the file is looked at every 250 ms instead: the same screen.
    write_file(path, joined(lines, 0, 3));
    const Watched polled =
        watch(path, {joined(lines, 3, 6), joined(lines, 6, 9), joined(lines, 9, 10)}, "", false,
              RecordingFollower::Changes::polled);
    EXPECT_EQ(polled.screen, played(keys));
    EXPECT_EQ(polled.waits, (std::vector<long>{250, 250, 250}));
}

// Stopped watching: the screen ends where the game showed its last event, also when the
// game would go on to print a briefing seeded by no recorded clock.
TEST(ReplayFollowing, AStoppedWatchShowsNothingMore) {
    const std::vector<std::string> lines = recorded(keys);
    struct Case {
        const char* name;
        std::string text;
        std::string watcher_keys;
        bool person;
        ReplayDevice::Stop stop;
        std::string screen;  // the keys of the game the screen shows
    };
    const Case cases[] = {
        {"game ended before its clock", joined(lines, 0, 2), "", false,
         ReplayDevice::Stop::game_stopped, ""},
        {"game ended in an entry", joined(lines, 0, 5), "", false, ReplayDevice::Stop::game_stopped,
         "kst"},
        {"a clock where a key is due", joined(lines, 0, 3) + "20 clock 1.00\n", "", false,
         ReplayDevice::Stop::mismatch, "k"},
        {"a damaged line", joined(lines, 0, 3) + "20 key\n", "", false, ReplayDevice::Stop::damaged,
         "k"},
        {"the line cut off", joined(lines, 0, 6) + "30 ke", "", false,
         ReplayDevice::Stop::game_stopped, "kst\n"},
        {"q", joined(lines, 0, lines.size()), "xq", true, ReplayDevice::Stop::left, ""},
        {"Ctrl-C", joined(lines, 0, lines.size()), "\x03", true, ReplayDevice::Stop::left, ""},
        {"the watcher's input ended", joined(lines, 0, lines.size()), "", true,
         ReplayDevice::Stop::left, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string path = folder.path("game.rec");
        write_file(path, c.text);
        const Watched watched = watch(path, {}, c.watcher_keys, c.person);
        EXPECT_EQ(watched.stop, c.stop);
        EXPECT_EQ(watched.screen, played(c.screen));
        EXPECT_EQ(watched.waits, std::vector<long>{});  // no game holds the file
    }
}

}  // namespace
}  // namespace x7::test
