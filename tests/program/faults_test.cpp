// Nothing lost under faults, as a user meets them: a recording made beside closed standard
// streams, on a full disk and under a file-size limit ends at a whole line and replays to
// it, with the documented status and message; a recording of any size replays; lines of any
// length at every prompt give the transcripts they always gave; a paced replay ends with its
// terminal; a replay that stops matching its game says so in its status.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;
const std::string seed = "45296.78";

// The recorded session: its recording is larger than the small disks below.
std::string session_keys() { return read_file(X7_SOURCE_DIR "/bench/long_session.keys"); }

// The recording replayed on pipes: it must be read to its end, with nothing refused.
::testing::AssertionResult replays(const std::string& recording, std::string* transcript) {
    const PipedRun replay = run_piped({binary, "--replay", recording}, "");
    if (replay.ending.exit_code != 0 || !replay.err.empty()) {
        return ::testing::AssertionFailure()
               << "the replay gave status " << replay.ending.exit_code << ", " << replay.err;
    }
    if (transcript != nullptr) *transcript = replay.out;
    return ::testing::AssertionSuccess();
}

// The lines of a recording without their times, which the clock of each run sets.
std::vector<std::string> events_without_times(const std::string& recording) {
    std::vector<std::string> events = lines_of(recording);
    for (std::string& line : events) line.erase(0, line.find(' '));
    return events;
}

// A closed standard stream keeps its meaning beside a file the program opens: the
// recording is never written in place of the stream, nor the replay read as its keys.
TEST(Faults, ClosedStandardStreamsStayClosed) {
    const std::string keys = "\nst\nqu\ny";
    const PipedRun plain = run_piped({binary, "--seed", seed}, keys);
    ASSERT_EQ(plain.ending.exit_code, 0);
    Scratch scratch;
    const std::string made = scratch.path("made.rec");
    ASSERT_EQ(run_piped({binary, "--seed", seed, "--record", made}, keys).ending.exit_code, 0);

    struct Case {
        const char* shell;  // run by sh with the program as $0, a new file as $1, made as $2
        int status;
        std::string err;
        bool transcript;  // standard output has the game's transcript
    };
    const Case cases[] = {
        {R"(exec "$0" --seed 45296.78 --record "$1" >&-)", 1,
         "x7bomber: write error: Bad file descriptor\n", false},
        {R"(exec "$0" --seed 45296.78 --record "$1" > /dev/full 2>&-)", 1, "", false},
        {R"(exec "$0" --seed 45296.78 --record "$1" <&-)", 0, "", false},
        {R"(exec "$0" --replay "$2" --record "$1" <&-)", 0, "", true},
        {R"(exec "$0" --replay "$2" --record "$1" >&-)", 1,
         "x7bomber: write error: Bad file descriptor\n", false},
        {R"(exec "$0" --replay "$2" --record "$1" 2>&- <&-)", 0, "", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        const std::string recording = scratch.path(std::to_string(++n) + ".rec");
        const PipedRun run = run_piped({"/bin/sh", "-c", c.shell, binary, recording, made}, keys);
        EXPECT_EQ(run.ending.exit_code, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.transcript) {
            EXPECT_EQ(run.out, plain.out);
        }
        std::string replayed;
        EXPECT_TRUE(replays(recording, &replayed));
        EXPECT_TRUE(plain.out.starts_with(replayed));
        if (c.transcript) {
            EXPECT_EQ(events_without_times(read_file(recording)),
                      events_without_times(read_file(made)));
        }
    }
}

// With standard error closed, the recording is made above it: the line said at the end (here,
// that the state folder keeps nothing) goes nowhere, not into the recording, which replays.
TEST(Faults, AClosedStandardErrorIsNeverTheRecording) {
    ScratchFolder scratch;
    const std::string recording = scratch.path("game.rec");
    PtyChild child({"/usr/bin/env", "HOME=relative", "XDG_STATE_HOME=relative", "/bin/sh", "-c",
                    R"(exec "$0" --seed 45296.78 --record "$1" 2>&-)", binary, recording});
    ASSERT_TRUE(child.read_until("FREE TO PLAY"));
    child.send("k");
    ASSERT_TRUE(child.read_until("COMMAND? "));
    child.send("qu\ry");
    EXPECT_TRUE(exited_cleanly(child));
    EXPECT_EQ(read_file(recording).find("not kept"), std::string::npos);
    std::string replayed;
    EXPECT_TRUE(replays(recording, &replayed));
    EXPECT_TRUE(replayed.ends_with("Quit, are you sure?(y/n)\n")) << replayed;
}

// A disk that fills up, or the file-size limit, stops the recording at its last whole line;
// the game goes on to its end, and the failure is told once, with the line it ends at.
TEST(Faults, ARecordingOnAFullDiskEndsAtAWholeLine) {
    const std::string keys = session_keys();
    ASSERT_FALSE(keys.empty());
    const PipedRun plain = run_piped({binary, "--seed", seed}, keys);
    ASSERT_EQ(plain.ending.exit_code, 0);
    Scratch scratch;
    const std::string disk = scratch.path("disk");
    const std::string kept = scratch.path("kept.rec");
    std::filesystem::create_directory(disk);

    struct Case {
        const char* name;
        const char* shell;      // $0 the program, $1 the disk, $2 where the recording is kept
        std::string recording;  // as the program is told it
        std::string reason;
        bool own_mounts;  // run in a mount namespace of its own
    };
    const Case cases[] = {
        {"the file-size limit", R"(ulimit -f 8 && exec "$0" --seed 45296.78 --record "$2")", kept,
         "File too large", false},
        {"a 16 KiB disk",
         R"(mount -t tmpfs -o size=16k tmpfs "$1" || exit 99
            "$0" --seed 45296.78 --record "$1/g.rec"; s=$?; cp "$1/g.rec" "$2"; exit $s)",
         disk + "/g.rec", "No space left on device", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(kept);
        std::vector<std::string> args = {"/bin/sh", "-c", c.shell, binary, disk, kept};
        if (c.own_mounts) args.insert(args.begin(), {"/usr/bin/unshare", "-m"});
        const PipedRun run = run_piped(args, keys);
        if (run.ending.exit_code == 99 || run.err.starts_with("unshare:")) {
            GTEST_SKIP() << "no private tmpfs here: " << run.err;
        }
        EXPECT_EQ(run.out, plain.out);  // the game went on to its end
        EXPECT_EQ(run.ending.exit_code, 1);
        const std::string recording = read_file(kept);
        ASSERT_TRUE(recording.ends_with("\n"));
        const std::size_t lines = count_of(recording, "\n");
        EXPECT_EQ(run.err, "x7bomber: write error: " + c.recording + ": " + c.reason +
                               " (the recording ends at line " + std::to_string(lines) + ")\n");
        // No more than the disk holds: a last whole line may end exactly where it is full.
        EXPECT_LE(recording.size(), 16384u);
        std::string replayed;
        EXPECT_TRUE(replays(kept, &replayed));
        EXPECT_TRUE(plain.out.starts_with(replayed));
        EXPECT_GT(replayed.size(), plain.out.size() / 10);
    }
}

// A file that cannot take even its first line (a disk full from the start, a file-size limit
// of 0) is not left behind: the run is refused before anything is played, naming the file,
// and the folder holds what it held. The kept game is played all the same, not kept.
TEST(Faults, ANewRecordingIsNeverLeftWithoutItsFirstLine) {
    Scratch scratch;
    const std::string dir = scratch.path("games");
    std::filesystem::create_directory(dir);
    write_file(scratch.path("game.rec"), "x7bomber recording 1\n0 key Enter\n0 clock 1.00\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string named;  // the file the message names
    };
    const Case cases[] = {
        {"--record",
         {"--seed", seed, "--record", scratch.path("new.rec")},
         scratch.path("new.rec")},
        {"--record-dir", {"--seed", seed, "--record-dir", dir}, "--record-dir: cannot write"},
        {"--cast",
         {"--replay", scratch.path("game.rec"), "--cast", scratch.path("game.cast")},
         "cannot write the cast '" + scratch.path("game.cast") + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"/bin/sh", "-c", R"(ulimit -f 0 && exec "$@")", "sh",
                                         binary};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const PipedRun run = run_piped(args, "\nqu\ny");
        EXPECT_EQ(run.ending.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(count_of(run.err, "\n"), 1u) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("File too large (no file was left)"), std::string::npos) << run.err;
        EXPECT_EQ(files_in(scratch.path()), (std::vector<std::string>{"game.rec", "games"}));
        EXPECT_EQ(files_in(dir), std::vector<std::string>{});
    }
}

// A cast that the disk cannot hold whole ends at its last whole line, which asciinema reads,
// and the failure is told.
TEST(Faults, ACastOnAFullDiskEndsAtAWholeLine) {
    Scratch scratch;
    const PipedRun recorded =
        run_piped({binary, "--seed", seed, "--record", scratch.path("game.rec")}, session_keys());
    ASSERT_EQ(recorded.ending.exit_code, 0);
    const PipedRun run =
        run_piped({"/bin/sh", "-c", R"(ulimit -f 8 && exec "$@")", "sh", binary, "--replay",
                   scratch.path("game.rec"), "--cast", scratch.path("game.cast")},
                  "");
    EXPECT_EQ(run.ending.exit_code, 1);
    EXPECT_EQ(run.err, "x7bomber: writing the cast '" + scratch.path("game.cast") +
                           "' failed: File too large (the cast ends at its last whole line)\n");
    const std::string cast = read_file(scratch.path("game.cast"));
    EXPECT_LE(cast.size(), 4096u);
    ASSERT_TRUE(cast.ends_with("\"]\n")) << cast.substr(cast.size() > 80 ? cast.size() - 80 : 0);
    const std::vector<std::string> lines = lines_of(cast);
    ASSERT_GT(lines.size(), 2u);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("[") && lines[i].ends_with("]")) << lines[i];
    }
}

// Every recording the program writes replays, however long: an autopilot entry of 900000
// Ctrl-Right keys makes one larger than 16 MiB, far beyond any game of keys at the prompts.
TEST(Faults, AHugeRecordingReplays) {
    const std::string keys = "\nau\n" + repeated("\x1b[1;5C", 900'000) + "\nqu\ny";
    Scratch scratch;
    const std::string recording = scratch.path("huge.rec");
    const PipedRun recorded = run_piped({binary, "--seed", seed, "--record", recording}, keys);
    ASSERT_EQ(recorded.ending.exit_code, 0);
    ASSERT_GT(read_file(recording).size(), std::size_t{16} << 20);
    std::string replayed;
    EXPECT_TRUE(replays(recording, &replayed));
    EXPECT_TRUE(replayed == recorded.out);
}

// FNV-1a, 64 bits: a transcript of a megabyte stands in the table below as its size and this.
std::uint64_t fingerprint(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return hash;
}

// A line of any length at any prompt gives the transcript it gave when the autopilot's
// line was held whole (the figures are that program's), though only what can change its
// reading is kept now.
TEST(Faults, LongLinesAtEveryPromptGiveTheirTranscripts) {
    struct Case {
        const char* name;
        std::string keys;
        std::size_t size;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"AU, a million digits", "\nau\n" + std::string(1000000, '7') + "\nqu\ny", 1013404,
         0xe44a0827c2f3f2c4},
        {"AU, blanks, commas and zeros",
         "\nau\n" + std::string(300000, ' ') + "5," + std::string(200000, '0') + "1,,\nqu\ny",
         507097, 0x272c72ba8c38ec0a},
        {"AU, deleted back to the window",
         "\nau\n" + std::string(200000, '9') + std::string(199990, '\x14') + ",3\nqu\ny", 605886,
         0x247fd29d60ec66e5},
        {"AU, arrow keys and deletes",
         "\nau\n" + repeated("\x1b[A1", 20000) + std::string(30000, '\x14') + "\x1b[D2\nqu\ny",
         122037, 0xf2f073809f453939},
        {"COMMAND, a long line", "\n" + std::string(100000, 'x') + "\nqu\ny", 1403,
         0x60c53d672483ae0a},
        {"CO, a long line", "\nco\n" + std::string(100000, '1') + "\nqu\ny", 1082,
         0x9003a931c1f1f710},
        {"AL, a long line", "\nal\n" + std::string(100000, '2') + "\nqu\ny", 1084,
         0x29b2f494ec993653},
        {"NA, a long line", "\nna\n" + std::string(100000, 'M') + "\nqu\ny", 1096,
         0xac9cd0d05aebc8b5},
        {"PH, a long target", "\nph\n" + std::string(100000, 'S') + "\nqu\ny", 1117,
         0x2c67e5ea40945fd4},
        {"AR, a long code", "\nar\n" + std::string(100000, 'A') + "\nqu\ny", 1098,
         0x88d628f39dde93ce},
        {"BO, a long target", "\nbo\n" + std::string(100000, 'M') + "\nqu\ny", 1441,
         0x25cab3d45daa7e15},
        {"the quit question, a long answer", "\nqu\n" + std::string(100000, 'n') + "\nqu\ny", 1786,
         0x1e1726fac1cdbf45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PipedRun run = run_piped({binary, "--seed", seed}, c.keys);
        EXPECT_EQ(run.ending.exit_code, 0);
        EXPECT_EQ(run.out.size(), c.size);
        EXPECT_EQ(fingerprint(run.out), c.hash);
    }
}

// A paced replay with the hang-up ignored (nohup) ends when its terminal goes away, however
// far off the next recorded key is.
TEST(Faults, APacedReplayEndsWithItsTerminal) {
    Scratch scratch;
    const std::string recording = scratch.path("far.rec");
    write_file(recording, "x7bomber recording 1\n10 key k\n10 clock 45296.78\n99999999 key s\n");
    PtyChild child({"/bin/sh", "-c", R"(trap '' HUP; exec "$0" --replay "$1")", binary, recording});
    ASSERT_TRUE(child.read_until("COMMAND? "));  // nothing more is written while it waits
    child.hang_up();
    const Ending ending = child.wait_end();
    EXPECT_FALSE(ending.timed_out);
    EXPECT_EQ(ending.signal, 0);
}

// A replay whose game asks for another kind of event than the recording holds is told: on
// pipes with status 1, so that a script knows the transcript is not the recorded game; on
// a terminal the player plays on from there, and the game ends as the player ends it.
TEST(Faults, AReplayThatStopsMatchingIsTold) {
    Scratch scratch;
    const std::string recording = scratch.path("edited.rec");
    write_file(recording, "x7bomber recording 1\n0 key k\n1 key k\n");

    const PipedRun piped = run_piped({binary, "--replay", recording}, "");
    EXPECT_EQ(piped.ending.exit_code, 1);
    EXPECT_NE(piped.err.find(recording + ":3: the game did not take this event"), std::string::npos)
        << piped.err;

    PtyChild child({binary, "--replay", recording});
    ASSERT_TRUE(child.read_until("COMMAND? "));
    child.send("qu\ry");
    EXPECT_TRUE(exited_cleanly(child));
    EXPECT_NE(child.output().find(":3: the game did not take this event"), std::string::npos);
}

}  // namespace
}  // namespace x7::test
