// Watching a game as it is played (--watch), with the real program: a player on a
// pseudo-terminal records the game, and a watcher follows the recording on a terminal of
// its own or through pipes. The watcher sees the player's screen, never takes a key into
// the game, stops on Ctrl-C or q, and ends when the game ends or its player drops; a folder
// of recordings offers the games in progress.
#include <csignal>
#include <ctime>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "recordings/recording_file.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/terminal_checks.hpp"
#include "tests/support/tmux_session.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;

std::vector<std::string> visible(const ScreenModel& model) {
    std::vector<std::string> rows;
    for (int r = 0; r < ScreenModel::rows; ++r) rows.push_back(model.row(r));
    return rows;
}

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

// The watcher's terminal shows the rows of the player's.
::testing::AssertionResult shows_players_screen(PtyChild& watcher, const Player& player) {
    const std::vector<std::string> wanted = visible(player.screen());
    if (watcher.read_until_output(
            [&](const std::string& out) { return visible(ScreenModel(out)) == wanted; })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the watcher shows "
           << ::testing::PrintToString(visible(ScreenModel(watcher.output()))) << " and the player "
           << ::testing::PrintToString(wanted);
}

// A watcher through pipes, running beside the test until the game it watches ends.
class PipedWatcher {
public:
    explicit PipedWatcher(std::vector<std::string> args, std::string input = "")
        : thread_([this, args = std::move(args), input = std::move(input)] {
              run_ = run_piped(args, input);
          }) {}
    ~PipedWatcher() {
        if (thread_.joinable()) thread_.join();
    }
    const PipedRun& result() {
        if (thread_.joinable()) thread_.join();
        return run_;
    }

private:
    PipedRun run_;
    std::thread thread_;
};

// Sets the file's last write `seconds` back in time.
void age_file(const std::string& path, int seconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= seconds;
    const timespec times[2] = {now, now};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string replayed(const std::string& recording) {
    return run_piped({binary, "--replay", recording}, "").out;
}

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
    ScratchFolder scratch;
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

// Started after the briefing, the watcher catches up at once and then follows each turn,
// screen for screen; the keys typed at its own terminal never reach the game; it ends
// with the game, its terminal as it was.
TEST(Watch, OnATerminalTheWatcherSeesThePlayersScreen) {
    ScratchFolder scratch;
    const std::string recording = scratch.path("game.rec");
    Player player(recording);
    ASSERT_TRUE(player.type("k"));
    ASSERT_TRUE(player.child().read_until("COMMAND? "));
    PtyChild watcher({binary, "--watch", recording});
    ASSERT_TRUE(shows_players_screen(watcher, player));
    const std::pair<std::string, std::string> steps[] = {
        {"co\r", "NEW COURSE?"}, {"90\r", "COMMAND?"}, {"s", "COMMAND? s"},
        {"t\r", "COMMAND?"},     {"ra\r", "COMMAND?"},
    };
    for (const auto& [keys, last_row] : steps) {
        SCOPED_TRACE(keys);
        watcher.send("al\r5");  // the watcher's keys: dropped
        ASSERT_TRUE(player.type(keys));
        ASSERT_TRUE(player.answered(last_row));
        ASSERT_TRUE(shows_players_screen(watcher, player));
    }
    EXPECT_EQ(count_of(read_file(recording), " key "), 13u);  // only the player's
    ASSERT_TRUE(player.type("qu\ry"));
    EXPECT_TRUE(exited_cleanly(player.child()));
    EXPECT_TRUE(exited_cleanly(watcher));
    EXPECT_EQ(visible(screen_of(watcher)), visible(player.screen()));
}

// Ctrl-C or q stops watching at once; the player plays on.
TEST(Watch, CtrlCOrQStopsWatching) {
    for (const std::string key : {"\x03", "q"}) {
        SCOPED_TRACE(::testing::PrintToString(key));
        ScratchFolder scratch;
        const std::string recording = scratch.path("game.rec");
        Player player(recording);
        ASSERT_TRUE(player.type("k"));
        PtyChild watcher({binary, "--watch", recording});
        ASSERT_TRUE(watcher.read_until("COMMAND? "));
        watcher.send(key);
        EXPECT_TRUE(exited_cleanly(watcher));
        ASSERT_TRUE(player.type("st\r"));
        ASSERT_TRUE(player.type("qu\ry"));
        EXPECT_TRUE(exited_cleanly(player.child()));
    }
}

// Waiting for the player, the watcher is a terminal program like any other: a stop (Ctrl-Z
// sends it) takes effect at once with the terminal as it was, and once continued it follows
// the game again.
TEST(Watch, AStopTakesTheWatcherWhileItWaits) {
    ScratchFolder scratch;
    const std::string recording = scratch.path("game.rec");
    Player player(recording);
    ASSERT_TRUE(player.type("k"));
    ASSERT_TRUE(player.answered("COMMAND?"));
    PtyChild watcher({binary, "--watch", recording}, false);
    ASSERT_TRUE(shows_players_screen(watcher, player));
    watcher.kill(SIGTSTP);
    ASSERT_TRUE(watcher.wait_stopped());
    EXPECT_TRUE(same_settings(watcher.settings(), watcher.initial_settings()));
    const std::size_t stopped = watcher.output().size();
    watcher.kill(SIGCONT);
    ASSERT_TRUE(player.type("st\r"));
    // The screens differ by the stop's fresh line and the prompt written anew after it.
    ASSERT_TRUE(watcher.read_until(" PHOENIX LEFT.", stopped));
    ASSERT_TRUE(player.type("qu\ry"));
    EXPECT_TRUE(exited_cleanly(player.child()));
    EXPECT_TRUE(exited_cleanly(watcher));
}

// Through pipes the watcher writes the transcript the recording replays to, from the first
// line to the game's end, whether the player quits or drops.
TEST(Watch, OnPipesTheTranscriptFollowsTheGame) {
    for (const GameEnd& end : game_ends) {
        SCOPED_TRACE(end.name);
        ScratchFolder scratch;
        const std::string recording = scratch.path("game.rec");
        Player player(recording);
        ASSERT_TRUE(player.type("k"));
        PipedWatcher watcher({binary, "--watch", recording});
        ASSERT_TRUE(player.type("st\r"));
        ASSERT_TRUE(player.type("co\r"));
        ASSERT_TRUE(player.type("45\r"));
        player.child().send(end.keys);
        if (end.sig != 0) player.child().kill(end.sig);
        player.child().wait_end();
        const PipedRun& watched = watcher.result();
        EXPECT_EQ(watched.ending.exit_code, 0);
        const std::string transcript = replayed(recording);
        EXPECT_NE(transcript.find("COURSE"), std::string::npos);
        EXPECT_EQ(watched.out, transcript);
        // A game that did not come to its end is said to have stopped.
        EXPECT_EQ(watched.err.find("stopped here") != std::string::npos, end.sig != 0)
            << watched.err;
    }
}

// A watcher whose reader goes away while the player thinks ends then, quietly, not at the
// player's next key.
TEST(Watch, OnPipesTheWatcherEndsWhenItsReaderGoes) {
    ScratchFolder scratch;
    const std::string recording = scratch.path("game.rec");
    Player player(recording);
    ASSERT_TRUE(player.type("k"));
    ASSERT_TRUE(player.type("st\r"));  // past the briefing's pause: the watcher waits for a key
    const PipedRun watched = run_piped({binary, "--watch", recording}, "", Output::closed);
    EXPECT_FALSE(watched.ending.timed_out);
    EXPECT_EQ(watched.ending.exit_code, 0);
    EXPECT_EQ(watched.err, "");
    ASSERT_TRUE(player.type("qu\ry"));
    EXPECT_TRUE(exited_cleanly(player.child()));
}

// A folder: its one game in progress; a choice by number among several; the latest game
// when none is in progress; nothing to watch in a folder without recordings.
TEST(Watch, AFolderOffersItsGamesInProgress) {
    ScratchFolder scratch;
    const std::string dir = scratch.path();
    EXPECT_EQ(run_piped({binary, "--watch", dir}, "").ending.exit_code, 2);
    write_file(scratch.path("old.rec"), "x7bomber recording 1\n0 key Enter\n0 clock 100.00\n");
    age_file(scratch.path("old.rec"), 3600);
    write_file(scratch.path("notes.txt"), "not a recording\n");
    write_file(scratch.path(".hidden.rec"), "x7bomber recording 1\n");

    Player first(scratch.path("first.rec"));
    ASSERT_TRUE(first.type("k"));
    {
        PipedWatcher watcher({binary, "--watch", dir});
        ASSERT_TRUE(first.type("st\r"));
        ASSERT_TRUE(first.type("qu\ry"));
        EXPECT_TRUE(exited_cleanly(first.child()));
        EXPECT_EQ(watcher.result().ending.exit_code, 0);
        EXPECT_EQ(watcher.result().out, replayed(scratch.path("first.rec")));
    }

    Player second(scratch.path("second.rec"));
    Player third(scratch.path("third.rec"));
    ASSERT_TRUE(second.type("k"));
    ASSERT_TRUE(third.type("k"));
    ASSERT_TRUE(third.answered("COMMAND?"));
    age_file(scratch.path("third.rec"), 60);  // second is the latest
    {
        PtyChild watcher({binary, "--watch", dir});
        ASSERT_TRUE(watcher.read_until("or q to leave)? "));
        const std::vector<std::string> listed = ScreenModel(watcher.output()).all_rows();
        ASSERT_GE(listed.size(), 3u);
        EXPECT_EQ(listed[0], "Games in progress, the latest first:");
        EXPECT_TRUE(listed[1].starts_with("  1  second.rec  (last key ")) << listed[1];
        EXPECT_TRUE(listed[2].starts_with("  2  third.rec  (last key ")) << listed[2];
        EXPECT_EQ(listed[3], "Watch which game (1 to 2, or q to leave)?");
        // Asked again until the answer is one of the numbers.
        for (const char* answer : {"9\r", "x\r"}) {
            const std::size_t from = watcher.output().size();
            watcher.send(answer);
            ASSERT_TRUE(watcher.read_until("or q to leave)? ", from));
        }
        watcher.send("2\r");
        ASSERT_TRUE(shows_players_screen(watcher, third));
        ASSERT_TRUE(third.type("qu\ry"));
        EXPECT_TRUE(exited_cleanly(third.child()));
        EXPECT_TRUE(exited_cleanly(watcher));
        EXPECT_EQ(visible(screen_of(watcher)), visible(third.screen()));
        ASSERT_TRUE(second.type("qu\ry"));
    }
    EXPECT_TRUE(exited_cleanly(second.child()));

    // None in progress: the latest game, to its end.
    age_file(scratch.path("third.rec"), 60);
    const PipedRun latest = run_piped({binary, "--watch", dir}, "");
    EXPECT_EQ(latest.ending.exit_code, 0);
    EXPECT_EQ(latest.out, replayed(scratch.path("second.rec")));
}

// A line that is not a recording's ends the watching with the file and the line named; a
// line cut off at the end of a game that no longer runs is not an event.
TEST(Watch, ADamagedRecordingIsNamedWhereItIsDamaged) {
    ScratchFolder scratch;
    const std::string header = "x7bomber recording 1\n0 key Enter\n0 clock 100.00\n";
    write_file(scratch.path("bad.rec"), header + "5 key s\n6 kee t\n");
    const PipedRun bad = run_piped({binary, "--watch", scratch.path("bad.rec")}, "");
    EXPECT_EQ(bad.ending.exit_code, 1);
    EXPECT_EQ(bad.err, "x7bomber: " + scratch.path("bad.rec") +
                           ":5: an unknown event (a line is 'MS clock S' or 'MS key K')\n");

    const std::string whole = header + "5 key s\n6 key t\n7 key Enter\n";
    write_file(scratch.path("cut.rec"), whole + "8 ke");
    write_file(scratch.path("whole.rec"), whole);
    const PipedRun cut = run_piped({binary, "--watch", scratch.path("cut.rec")}, "");
    EXPECT_EQ(cut.ending.exit_code, 0);
    EXPECT_EQ(cut.out, replayed(scratch.path("whole.rec")));
    EXPECT_NE(cut.out.find("COMMAND? st"), std::string::npos);

    const PipedRun missing = run_piped({binary, "--watch", scratch.path("none.rec")}, "");
    EXPECT_EQ(missing.ending.exit_code, 2);
    EXPECT_NE(missing.err.find("none.rec"), std::string::npos);
}

// An empty file that no game writes is no recording: watched alone, or as all that a folder
// holds, it is refused in the words of a replay, and nothing is shown.
TEST(Watch, AnEmptyFileIsRefusedAsAReplayRefusesIt) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.path("games"));
    const std::string empty = scratch.path("games/2026-12-24T10-00-00Z-1.x7rec");
    write_file(empty, "");
    const PipedRun replay = run_piped({binary, "--replay", empty}, "");
    EXPECT_EQ(replay.ending.exit_code, 2);
    const std::string refusal = "x7bomber: " + empty + ":1: an empty file, not a recording\n";
    ASSERT_TRUE(replay.err.starts_with(refusal)) << replay.err;
    for (const std::string& watched : {empty, scratch.path("games")}) {
        SCOPED_TRACE(watched);
        const PipedRun run = run_piped({binary, "--watch", watched}, "");
        EXPECT_EQ(run.ending.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(refusal)) << run.err;
    }
}

}  // namespace
}  // namespace x7::test
