// Watching a game as it is played, with the real program: a player on a pseudo-terminal
// records the game, and the recording is locked while the game runs.
#include <csignal>
#include <ctime>
#include <ostream>
#include <string>
#include <utility>

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "devices/recording_file.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/terminal_checks.hpp"
#include "tests/support/tmux_session.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;

// True while a game holds the lock of the recording at `path`.
bool in_progress(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool running = fd >= 0 && recording_in_progress(fd);
    if (fd >= 0) ::close(fd);
    return running;
}

// A game played on a pseudo-terminal and recorded into `recording`.
class Player {
public:
    explicit Player(const std::string& recording) : recording_(recording), child_(args()) {}

    // Types the keys and waits until the game has taken them all (one key a byte here).
    bool type(const std::string& keys) {
        keys_ += keys.size();
        typed_at_ = child_.output().size();
        child_.send(keys);
        return poll_until([&] { return count_of(read_file(recording_), " key ") >= keys_; });
    }
    // Waits until the game has answered the keys typed last: the screen has changed since
    // they were typed and its last row is `last_row`.
    bool answered(const std::string& last_row) {
        return child_.read_until_output([&](const std::string& out) {
            const std::vector<std::string> rows = ScreenModel(out).all_rows();
            return out.size() > typed_at_ && !rows.empty() && rows.back() == last_row;
        });
    }
    PtyChild& child() { return child_; }
    ScreenModel screen() const { return ScreenModel(child_.output()); }

private:
    std::vector<std::string> args() const { return {binary, "--record", recording_}; }

    std::string recording_;
    PtyChild child_;
    std::size_t keys_ = 0;
    std::size_t typed_at_ = 0;  // the size of the output when keys were typed last
};

struct GameEnd {
    const char* name;
    std::string keys;  // typed to end it
    int sig;           // sent to end it, unless 0
};

void PrintTo(const GameEnd& end, std::ostream* out) { *out << end.name; }

const GameEnd game_ends[] = {
    {"Quit", "qu\ry", 0},
    {"KillNine", "", SIGKILL},
    {"ClosedTerminal", "", SIGHUP},
};

class LockedRecording : public ::testing::TestWithParam<GameEnd> {};

// The recording is locked for as long as its game runs, however the game ends.
TEST_P(LockedRecording, WhileItsGameRuns) {
    const GameEnd& end = GetParam();
    Scratch scratch;
    const std::string recording = scratch.path("game.rec");
    Player player(recording);
    ASSERT_TRUE(player.type("k"));
    EXPECT_TRUE(in_progress(recording));
    player.child().send(end.keys);
    if (end.sig != 0) player.child().kill(end.sig);
    EXPECT_EQ(player.child().wait_end().signal, end.sig);
    EXPECT_FALSE(in_progress(recording));
    write_file(scratch.path("plain.rec"), "x7bomber recording 1\n");
    EXPECT_FALSE(in_progress(scratch.path("plain.rec")));
}

INSTANTIATE_TEST_SUITE_P(Watch, LockedRecording, ::testing::ValuesIn(game_ends),
                         [](const ::testing::TestParamInfo<GameEnd>& end) {
                             return std::string(end.param.name);
                         });

}  // namespace
}  // namespace x7::test
