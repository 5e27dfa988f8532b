// Recording and replaying whole games with the real program: a game played live on a
// pseudo-terminal (seeded by the clock) replayed through pipes and on a terminal; games
// stopped by a kill, a closed terminal and Ctrl-C, resumed; the golden games recorded and
// replayed on pipes; and every recording the program must refuse.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/terminal_checks.hpp"
#include "tests/support/tmux_session.hpp"

namespace x7::test {
namespace {

namespace fs = std::filesystem;

const std::string binary = X7_BINARY;

// Lines of a recording that hold events of this kind (" key " or " clock ").
std::size_t events_in(const std::string& recording, std::string_view kind) {
    std::size_t n = 0;
    for (const std::string& line : lines_of(recording)) n += line.find(kind) != std::string::npos;
    return n;
}

// Keys in bytes typed at a terminal: an escape sequence is one key.
std::size_t keys_in(std::string_view bytes) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i, ++n) {
        if (bytes[i] != '\x1b' || i + 1 == bytes.size() || bytes[i + 1] != '[') continue;
        for (i += 2; i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e);) ++i;
    }
    return n;
}

// The lines of a transcript as a screen shows them, without trailing blanks.
std::vector<std::string> shown_lines(const std::string& transcript) {
    std::vector<std::string> rows = lines_of(transcript);
    for (std::string& row : rows) {
        while (row.ends_with(' ')) row.pop_back();
    }
    return rows;
}

// All the rows a transcript fills, as ScreenModel::all_rows gives them.
std::vector<std::string> rows_of(const std::string& transcript) {
    std::vector<std::string> rows = shown_lines(transcript);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The 24 rows a terminal shows at the end of a transcript.
std::vector<std::string> last_screen_of(const std::string& transcript) {
    std::vector<std::string> rows = shown_lines(transcript);
    if (rows.size() > ScreenModel::rows) rows.erase(rows.begin(), rows.end() - ScreenModel::rows);
    rows.resize(ScreenModel::rows);
    return rows;
}

std::vector<std::string> visible(const ScreenModel& model) {
    std::vector<std::string> rows;
    for (int r = 0; r < ScreenModel::rows; ++r) rows.push_back(model.row(r));
    return rows;
}

PipedRun replayed_on_pipes(const std::string& recording) {
    return run_piped({binary, "--replay", recording}, "");
}

// Waits until the recording holds this many keys and clock readings; false after the
// generous limit.
bool wait_for_events(const std::string& recording, std::size_t keys, std::size_t clocks) {
    return poll_until([&] {
        const std::string text = read_file(recording);
        return text.starts_with("x7bomber recording 1\n") && events_in(text, " key ") >= keys &&
               events_in(text, " clock ") >= clocks;
    });
}

// A game played live on the pseudo-terminal and recorded. After every step the screen must
// show what the recording so far gives when replayed on pipes.
class RecordedPlayer {
public:
    explicit RecordedPlayer(std::string recording, std::vector<std::string> options = {})
        : recording_(std::move(recording)), child_(args(options)) {}

    // Types the keys; `missions` is how many missions have begun once the game takes them.
    void type(const std::string& keys, std::size_t missions) {
        keys_ += keys_in(keys);
        child_.send(keys);
        ASSERT_TRUE(wait_for_events(recording_, keys_, missions)) << read_file(recording_);
        const PipedRun piped = replayed_on_pipes(recording_);
        ASSERT_EQ(piped.ending.exit_code, 0) << piped.err;
        expected_ = piped.out;
        ASSERT_TRUE(child_.read_until_transcript(expected_)) << "the screen never caught up";
        EXPECT_EQ(visible(screen()), last_screen_of(expected_));
    }

    ScreenModel screen() const { return ScreenModel(child_.output()); }
    PtyChild& child() { return child_; }
    const std::string& expected() const { return expected_; }

private:
    std::vector<std::string> args(const std::vector<std::string>& options) const {
        std::vector<std::string> all = {binary, "--record", recording_};
        all.insert(all.end(), options.begin(), options.end());
        return all;
    }

    std::string recording_;
    PtyChild child_;
    std::size_t keys_ = 0;
    std::string expected_;
};

void expect_clean_end(PtyChild& child) {
    EXPECT_TRUE(exited_cleanly(child));
    EXPECT_EQ(ScreenModel(child.output()).unknown(), std::vector<std::string>{});
}

// Without --seed, so the clock seeds both missions; edited entries (Backspace, Home and an
// overwrite, Left and Del), several commands, a mission to its end and a second one.
TEST(Replay, ALiveGameReplaysToTheSameScreens) {
    ScratchFolder scratch;
    const std::string recording = scratch.path("live.rec");
    RecordedPlayer player(recording);
    const auto step = [&](const std::string& keys, std::size_t missions) {
        SCOPED_TRACE("after typing [" + keys + "]");
        player.type(keys, missions);
        return !::testing::Test::HasFatalFailure();
    };
    ASSERT_TRUE(step("", 0));
    ASSERT_TRUE(step("k", 1));
    for (const char* keys : {"co\r",
                             "1\x7f"
                             "90\r",
                             "al\r", "600\x1b[H5\r", "st\r", "ra\r", "sx\x1b[D\x1b[3~t\r"}) {
        ASSERT_TRUE(step(keys, 1));
    }
    for (int i = 0; i < 12 && player.expected().find("GO AGAIN") == std::string::npos; ++i) {
        ASSERT_TRUE(step("au\r", 1));
        ASSERT_TRUE(step(",,9\r", 1));
    }
    ASSERT_NE(player.expected().find("GO AGAIN"), std::string::npos);
    ASSERT_TRUE(step("y\r", 2));
    ASSERT_TRUE(step("st\r", 2));
    ASSERT_TRUE(step("qu\r", 2));
    player.child().send("y");
    expect_clean_end(player.child());
    const std::vector<std::string> live = player.screen().all_rows();

    // Through pipes: the text the live screen showed, every row of it.
    const PipedRun piped = replayed_on_pipes(recording);
    EXPECT_EQ(piped.ending.exit_code, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(rows_of(piped.out), live);
    EXPECT_NE(piped.out.find("COURSE"), std::string::npos);

    // On a terminal, a hundred times faster: the same screens.
    PtyChild again({binary, "--replay", recording, "--speed", "100"});
    expect_clean_end(again);
    const ScreenModel replayed(again.output());
    EXPECT_EQ(replayed.all_rows(), live);
    EXPECT_EQ(visible(replayed), visible(player.screen()));
}

struct Stop {
    const char* name;
    int sig;           // sent to stop the game, unless 0
    std::string keys;  // typed to stop it
};

const Stop stops[] = {
    {"KillNine", SIGKILL, ""},
    {"ClosedTerminal", SIGHUP, ""},
    {"CtrlC", 0, "\x03"},
};

void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

class StoppedGame : public ::testing::TestWithParam<Stop> {};

// A game stopped mid-mission with an entry half typed: its replay on a terminal comes to the
// same screen, the player finishes the entry and the game answers; recorded beside the
// replay, the whole game replays on pipes as the terminal showed it.
TEST_P(StoppedGame, ResumesWhereItStopped) {
    const Stop& stop = GetParam();
    ScratchFolder scratch;
    const std::string first = scratch.path("first.rec");
    const std::string whole = scratch.path("whole.rec");
    std::vector<std::string> before;
    {
        RecordedPlayer player(first);
        const std::pair<std::string, std::size_t> steps[] = {
            {"", 0}, {"k", 1}, {"co\r", 1}, {"90\r", 1}};
        for (const auto& [keys, missions] : steps) {
            player.type(keys, missions);
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << keys;
        }
        // The half-typed entry is on the screen only: a transcript gets a finished one.
        player.child().send("s");
        ASSERT_TRUE(player.child().read_until_output(
            [](const std::string& output) { return ScreenModel(output).row(23) == "COMMAND? s"; }));
        ASSERT_TRUE(wait_for_events(first, 8, 1));
        before = visible(player.screen());
        player.child().send(stop.keys);
        if (stop.sig != 0) player.child().kill(stop.sig);
        const Ending ending = player.child().wait_end();
        EXPECT_EQ(ending.signal, stop.sig);
        EXPECT_EQ(ending.exit_code, stop.sig == 0 ? 0 : -1);  // Ctrl-C ends the game itself
    }
    if (!stop.keys.empty()) {
        ASSERT_TRUE(read_file(first).ends_with(" key Ctrl-C\n"));  // recorded, not replayed
    }

    PtyChild resumed({binary, "--replay", first, "--speed", "100", "--record", whole});
    ASSERT_TRUE(resumed.read_until_output(
        [&](const std::string& output) { return visible(ScreenModel(output)) == before; }));
    const std::size_t mark = resumed.output().size();
    resumed.send("t\r");
    ASSERT_TRUE(resumed.read_until("COMMAND? ", mark));
    const std::vector<std::string> rows = ScreenModel(resumed.output()).all_rows();
    const auto entry = std::find(rows.begin(), rows.end(), "COMMAND? st");
    ASSERT_GT(rows.end() - entry, 2);
    EXPECT_TRUE((entry + 2)->starts_with("COURSE")) << *(entry + 2);  // after the ←( line
    resumed.send("qu\ry");
    expect_clean_end(resumed);

    const PipedRun piped = replayed_on_pipes(whole);
    EXPECT_EQ(piped.ending.exit_code, 0);
    EXPECT_EQ(rows_of(piped.out), ScreenModel(resumed.output()).all_rows());
}

INSTANTIATE_TEST_SUITE_P(Replay, StoppedGame, ::testing::ValuesIn(stops),
                         [](const ::testing::TestParamInfo<Stop>& stop) {
                             return std::string(stop.param.name);
                         });

// Recorded on pipes, each golden game replays to its golden transcript, and recording the
// replay gives the recording again, byte for byte.
TEST(Replay, GoldenGamesRecordedAndReplayedOnPipes) {
    ScratchFolder scratch;
    int games = 0;
    for (const auto& entry : fs::directory_iterator(X7_TRANSCRIPTS)) {
        if (entry.path().extension() != ".keys") continue;
        ++games;
        const std::string base = (entry.path().parent_path() / entry.path().stem()).string();
        SCOPED_TRACE(base);
        const std::string golden = read_file(base + ".out");
        ASSERT_FALSE(golden.empty());  // or a game that writes nothing would match it
        std::vector<std::string> args = {binary};
        std::istringstream words(read_file(base + ".args"));
        for (std::string word; words >> word;) args.push_back(word);
        const std::string recording = scratch.path(entry.path().stem().string() + ".rec");
        args.insert(args.end(), {"--record", recording});
        EXPECT_EQ(run_on_file(args, entry.path().string()).out, golden);
        EXPECT_EQ(replayed_on_pipes(recording).out, golden);
        const std::string again = recording + ".again";
        EXPECT_EQ(run_piped({binary, "--replay", recording, "--record", again}, "").out, golden);
        EXPECT_EQ(read_file(again), read_file(recording));
    }
    EXPECT_GT(games, 0);  // no golden game found is a failure, not a pass
}

TEST(Replay, DamagedRecordingsAreRefused) {
    ScratchFolder scratch;
    const std::string header = "x7bomber recording 1\n";
    struct Case {
        const char* name;  // the file's name in the scratch directory
        std::string text;  // its bytes; "" for a name that is not a file as written below
        std::string told;  // what the message must hold beside the file's name
    };
    const Case cases[] = {
        {"empty", "", ":1: an empty file"},
        {"version", "x7bomber recording 2\n0 key s\n", ":1: a recording of another version"},
        {"garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\xff\n",
                     11),
         ":1: not a recording"},
        {"no_time", header + "0 key k\nkey s\n", ":3: a line must begin with its time"},
        {"no_event", header + "0 key k\n5\n", ":3: a time with no event"},
        {"unknown_event", header + "0 key k\n5 jump 3\n", ":3: an unknown event"},
        {"unknown_key", header + "0 key k\n5 key Foo\n", ":3: an unknown key"},
        {"bad_clock", header + "0 key k\n1 clock 45296\n", ":3: a clock reading must be"},
        {"empty_line", header + "0 key k\n\n", ":3: an empty line"},
        {"truncated", header + "0 key k\n1 clock 452", ":3: the line is cut off"},
        {"absurd_clock", header + "0 key k\n1 clock 99999.99\n", ":3: a clock reading beyond"},
        {"absurd_time", header + "0 key k\n99999999999999 key s\n", ":3: a time beyond"},
        {"time_back", header + "9 key k\n1 key s\n", ":3: a time earlier"},
        {"directory", "", "is a directory"},
        {"missing", "", "cannot open"},
        {"fifo", "", "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.path(c.name);
        const std::string_view name = c.name;
        if (name == "directory") {
            fs::create_directory(path);
        } else if (name == "fifo") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (name != "missing") {
            write_file(path, c.text);
        }
        const PipedRun r = run_piped({binary, "--replay", path}, "k");
        EXPECT_EQ(r.ending.exit_code, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_TRUE(r.err.ends_with("\n"));
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
    // On a terminal the message is all there is: no screen, the settings as they were.
    PtyChild child({binary, "--replay", scratch.path("truncated")});
    const Ending ending = child.wait_end();
    EXPECT_EQ(ending.exit_code, 2);
    EXPECT_EQ(child.output(),
              "x7bomber: " + scratch.path("truncated") + ":3: the line is cut off\r\n");
    EXPECT_TRUE(same_settings(child.settings(), child.initial_settings()));
}

TEST(Replay, RecordingNeverReplacesAFile) {
    ScratchFolder scratch;
    const std::string existing = scratch.path("kept");
    write_file(existing, "a letter, not a recording\n");
    const std::string link = scratch.path("link");
    fs::create_symlink(scratch.path("nowhere"), link);
    for (const std::string& path : {existing, link}) {
        SCOPED_TRACE(path);
        const PipedRun r = run_piped({binary, "--seed", "45296.78", "--record", path}, "k");
        EXPECT_EQ(r.ending.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("'" + path + "' exists"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("remove it first"), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(existing), "a letter, not a recording\n");
    EXPECT_FALSE(fs::exists(scratch.path("nowhere")));
    // Its own recording is no exception.
    const std::string recording = scratch.path("game.rec");
    ASSERT_EQ(run_piped({binary, "--seed", "1", "--record", recording}, "k").ending.exit_code, 0);
    const std::string recorded = read_file(recording);
    EXPECT_EQ(
        run_piped({binary, "--replay", recording, "--record", recording}, "").ending.exit_code, 2);
    EXPECT_EQ(read_file(recording), recorded);
}

}  // namespace
}  // namespace x7::test
