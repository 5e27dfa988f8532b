// Games kept by the real program: every game played at a terminal into the state folder,
// listed by --history and resumed by --resume; every game into the folder of --record-dir;
// nothing at all from a game on pipes.
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/terminal_checks.hpp"
#include "tests/support/tmux_session.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;
const std::string transcripts = X7_TRANSCRIPTS;

// A golden game: its options and keys as a pipe takes them, and its transcript.
struct Golden {
    std::vector<std::string> args;
    std::string keys;
    std::string out;
};

Golden golden(const std::string& name) {
    const std::string base = transcripts + "/" + name;
    Golden game{{}, read_file(base + ".keys"), read_file(base + ".out")};
    std::string args = read_file(base + ".args");
    while (args.ends_with('\n')) args.pop_back();
    for (std::size_t start = 0, blank; start < args.size(); start = blank + 1) {
        blank = std::min(args.find(' ', start), args.size());
        game.args.push_back(args.substr(start, blank - start));
    }
    return game;
}

// The program with HOME and XDG_STATE_HOME in `home`, and the arguments.
std::vector<std::string> in_home(const ScratchFolder& home, std::vector<std::string> args) {
    std::vector<std::string> command = {"/usr/bin/env", "HOME=" + home.path(),
                                        "XDG_STATE_HOME=" + home.path("state"), binary};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

std::string state_of(const ScratchFolder& home) { return home.path("state/x7bomber"); }

// The recordings in a folder, as paths, by name.
std::vector<std::string> recordings_in(const std::string& folder) {
    std::vector<std::string> games;
    for (const std::string& name : files_in(folder)) {
        if (name.ends_with(".x7rec")) games.push_back(folder + "/" + name);
    }
    return games;
}

// The keys of a pipe as a terminal sends them: Enter is CR there.
std::string typed(std::string keys) {
    for (char& c : keys) {
        if (c == '\n') c = '\r';
    }
    return keys;
}

// Plays the golden game through on the pseudo-terminal. The keys after the title's go once
// the briefing's pause has begun, which they end, as a player's key does.
void play_at_terminal(PtyChild& child, const Golden& game) {
    child.send("\r");
    ASSERT_TRUE(child.read_until("ORBITING OVER THE ARCTIC"));
    child.send(typed(game.keys.substr(1)));
    EXPECT_TRUE(exited_cleanly(child));
}

// Every game at a terminal is kept, and replays on pipes to the very game played; the log
// of missions has a line for each, and --history lists them with the totals.
TEST(KeptGames, TwoGamesAtATerminalAreKeptAndListed) {
    ScratchFolder home;
    for (const char* name : {"crash_after_airburst", "strike_and_return"}) {
        SCOPED_TRACE(name);
        const Golden game = golden(name);
        PtyChild child(in_home(home, game.args));
        play_at_terminal(child, game);
    }
    const std::vector<std::string> games = recordings_in(state_of(home));
    ASSERT_EQ(games.size(), 2u);
    // Two games begun in one second by two processes may sort either way.
    std::vector<std::string> replayed = {run_piped({binary, "--replay", games[0]}, "").out,
                                         run_piped({binary, "--replay", games[1]}, "").out};
    const std::size_t crash = replayed[0] == golden("crash_after_airburst").out ? 0 : 1;
    if (crash == 1) std::swap(replayed[0], replayed[1]);
    EXPECT_EQ(replayed[0], golden("crash_after_airburst").out);
    EXPECT_EQ(replayed[1], golden("strike_and_return").out);
    struct stat status {};
    ASSERT_EQ(::stat(state_of(home).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "the state folder is the user's alone";

    const PipedRun listed = run_piped(in_home(home, {"--history"}), "");
    EXPECT_EQ(listed.ending.exit_code, 0);
    EXPECT_EQ(listed.err, "");
    const std::vector<std::string> lines = lines_of(listed.out);
    ASSERT_EQ(lines.size(), 10u) << listed.out;
    EXPECT_TRUE(lines[0].starts_with("ENDED ")) << lines[0];
    // Each mission under the name of its game's recording, which draws its map.
    const auto name_of = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    EXPECT_EQ(lines[1], "game " + name_of(games[crash]));
    EXPECT_EQ(lines[3], "game " + name_of(games[1 - crash]));
    EXPECT_EQ(lines[2].substr(16), "  ARKHANGELSK  crashed         1570 s  -                    0");
    EXPECT_EQ(lines[4].substr(16), "  LENINGRAD    landed          6849 s  LENINGRAD            1");
    EXPECT_EQ(lines[6], "2 missions, 1 landed, 1 target destroyed.");
    EXPECT_EQ(lines[7], "Games are recorded in " + state_of(home));
    EXPECT_EQ(lines[8],
              "'x7bomber --replay FILE --map map.svg' draws the maps of a game's missions.");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;

    // Watching a game again plays no mission and keeps no game: the log and the folder stay
    // as they were.
    const std::string log = read_file(state_of(home) + "/history.tsv");
    PtyChild watched(in_home(home, {"--replay", games[0], "--speed", "10000"}));
    EXPECT_TRUE(exited_cleanly(watched));
    EXPECT_EQ(read_file(state_of(home) + "/history.tsv"), log);
    EXPECT_EQ(recordings_in(state_of(home)), games);
}

// A replay that the player takes over is kept from then on, and as the whole game: the kept
// file replays to the game's transcript from its first key, the replayed part included.
TEST(KeptGames, AReplayIsKeptOnceThePlayerTakesOver) {
    ScratchFolder home;
    const Golden game = golden("strike_and_return");
    std::size_t cut = 0;
    for (int lines = 0; lines < 12; ++lines) cut = game.keys.find('\n', cut) + 1;
    const std::string first_part = game.keys.substr(0, cut);
    const std::string part = home.path("part.x7rec");
    std::vector<std::string> record = game.args;
    record.insert(record.end(), {"--record", part});
    record.insert(record.begin(), binary);
    const PipedRun recorded = run_piped(record, first_part);
    ASSERT_EQ(recorded.ending.exit_code, 0);
    ASSERT_TRUE(game.out.starts_with(recorded.out));

    PtyChild child(in_home(home, {"--replay", part, "--speed", "10000"}));
    ASSERT_TRUE(child.read_until_transcript(recorded.out));
    child.send(typed(game.keys.substr(cut)));
    EXPECT_TRUE(exited_cleanly(child));
    const std::vector<std::string> kept = recordings_in(state_of(home));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(run_piped({binary, "--replay", kept[0]}, "").out, game.out);
    // Its missions are written down once, as played: here the one that ended after the
    // hand-over.
    EXPECT_EQ(count_of(read_file(state_of(home) + "/history.tsv"), "\n"), 1u);
}

// A replay whose window is closed while it waits was taken over by nobody: no game is kept
// in the state folder and no mission is written down, and the program ends by the hang-up.
TEST(KeptGames, AReplayWhoseWindowClosesKeepsNothing) {
    for (const bool record_dir : {false, true}) {
        SCOPED_TRACE(record_dir ? "--record-dir" : "the state folder");
        ScratchFolder home;
        const std::string recording = home.path("far.x7rec");
        write_file(recording,
                   "x7bomber recording 1\n10 key k\n10 clock 45296.78\n99999999 key s\n");
        const std::string dir = home.path("games");
        std::vector<std::string> args = {"--replay", recording};
        if (record_dir) {
            ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
            args.insert(args.end(), {"--record-dir", dir});
        }
        PtyChild child(in_home(home, args));
        ASSERT_TRUE(child.read_until("ORBITING OVER THE ARCTIC"));  // the briefing's pause
        child.hang_up();
        EXPECT_EQ(child.wait_end().signal, SIGHUP);
        EXPECT_EQ(::access(state_of(home).c_str(), F_OK), -1);
        // --record-dir keeps every game it plays, a replay's too, from its start.
        if (record_dir) {
            EXPECT_EQ(::access((dir + "/history.tsv").c_str(), F_OK), -1);
        }
    }
}

// --history on a terminal 60 columns wide: each mission a row of its own, within the width.
TEST(KeptGames, TheHistoryFitsANarrowTerminal) {
    ASSERT_FALSE(tmux_program().empty()) << "tmux is not installed";
    ScratchFolder home;
    std::filesystem::create_directories(state_of(home));
    write_file(state_of(home) + "/history.tsv",
               "2026-12-24 23:59:01\tARKHANGELSK\tcrashed\t1570\t\t0\n"
               "2026-12-25 00:30:00\tLENINGRAD\tlanded\t6849\tLENINGRAD\t1\n");
    std::vector<std::string> command = {"/bin/sh", "-c", "\"$@\"; echo DONE; sleep 30", "sh"};
    const std::vector<std::string> history = in_home(home, {"--history"});
    command.insert(command.end(), history.begin(), history.end());
    TmuxSession terminal(60, 24, command);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for("DONE"));
    const std::vector<std::string> rows = terminal.rows();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[1], "2026-12-24 23:59  ARKHANGELSK  crashed         1570 s");
    EXPECT_EQ(rows[2], "2026-12-25 00:30  LENINGRAD    landed          6849 s");
    EXPECT_EQ(rows[4], "2 missions, 1 landed, 1 target destroyed.");
}

// A game on pipes is a transcript and nothing more: no folder is made, nothing is kept.
TEST(KeptGames, PipesKeepNothing) {
    ScratchFolder home;
    const Golden game = golden("crash_after_airburst");
    const PipedRun run = run_piped(in_home(home, game.args), game.keys);
    EXPECT_EQ(run.out, game.out);
    EXPECT_EQ(files_in(home.path()), std::vector<std::string>{});
    const PipedRun listed = run_piped(in_home(home, {"--history"}), "");
    EXPECT_EQ(listed.ending.exit_code, 0);
    EXPECT_EQ(listed.out, "No missions played yet.\n");
    const PipedRun resumed = run_piped(in_home(home, {"--resume"}), "");
    EXPECT_EQ(resumed.ending.exit_code, 1);
    EXPECT_EQ(resumed.err,
              "x7bomber: no game to resume: no game is kept in '" + state_of(home) + "'\n");
    EXPECT_EQ(files_in(home.path()), std::vector<std::string>{});
}

// --no-keep keeps nothing of a game at a terminal; a state folder that cannot be made costs
// the player no game, only one line after it; and no HOME at all is no state folder.
TEST(KeptGames, AGameThatIsNotKeptIsStillPlayed) {
    ScratchFolder home;
    const Golden game = golden("crash_after_airburst");
    {
        std::vector<std::string> args = game.args;
        args.push_back("--no-keep");
        PtyChild child(in_home(home, args));
        play_at_terminal(child, game);
        EXPECT_EQ(files_in(home.path()), std::vector<std::string>{});
    }
    {
        // The state folder's place is taken by a file.
        write_file(home.path("state"), "");
        PtyChild child(in_home(home, game.args));
        play_at_terminal(child, game);
        EXPECT_EQ(count_of(child.output(), "x7bomber: this game was not kept: "), 1u);
        EXPECT_TRUE(child.output().ends_with(": Not a directory\r\n")) << child.output();
    }
    {
        std::vector<std::string> command = {"/usr/bin/env",   "-u",  "HOME", "-u",
                                            "XDG_STATE_HOME", binary};
        command.insert(command.end(), game.args.begin(), game.args.end());
        PtyChild child(command);
        play_at_terminal(child, game);
        EXPECT_TRUE(
            child.output().ends_with("x7bomber: this game was not kept: neither "
                                     "XDG_STATE_HOME nor HOME is an absolute path\r\n"))
            << child.output();
        for (const char* option : {"--history", "--resume"}) {
            SCOPED_TRACE(option);
            command.resize(6);
            command.push_back(option);
            const PipedRun run = run_piped(command, "");
            EXPECT_EQ(run.ending.exit_code, 1);
            EXPECT_NE(run.err.find("neither XDG_STATE_HOME nor HOME is an absolute path"),
                      std::string::npos)
                << run.err;
        }
    }
}

// A game cut off by a closed terminal comes back with --resume at once, with the screen it
// had, and goes on: one game in one file, each of its missions written down once.
TEST(KeptGames, ACutGameIsResumedWhereItStopped) {
    ScratchFolder home;
    const Golden game = golden("crash_after_airburst");
    // The first mission crashes, and a second one begins.
    std::string keys = game.keys;
    ASSERT_TRUE(keys.ends_with("n\n"));
    keys.replace(keys.size() - 2, 2, "y\n");
    const std::string cut_at = run_piped(in_home(home, game.args), keys).out;

    PtyChild child(in_home(home, game.args));
    child.send("\r");
    ASSERT_TRUE(child.read_until("ORBITING OVER THE ARCTIC"));
    child.send(typed(keys.substr(1)) + "st");  // and a command half typed
    ASSERT_TRUE(child.read_until_transcript(cut_at));
    ASSERT_TRUE(child.read_until_output([](const std::string& out) {
        const ScreenModel model(out);
        return model.row(model.cursor_row()) == "COMMAND? st";
    }));
    const ScreenModel before = screen_of(child);
    // A game in play is no game to resume, not even from another terminal.
    const std::string none = "x7bomber: no game to resume: every game kept in '" + state_of(home) +
                             "' has ended or is being played\n";
    const PipedRun in_play = run_piped(in_home(home, {"--resume"}), "");
    EXPECT_EQ(in_play.ending.exit_code, 1);
    EXPECT_EQ(in_play.err, none);
    child.kill(SIGHUP);
    EXPECT_EQ(child.wait_end().signal, SIGHUP);
    const std::vector<std::string> cut = recordings_in(state_of(home));
    ASSERT_EQ(cut.size(), 1u);

    PtyChild resumed(in_home(home, {"--resume"}));
    ASSERT_TRUE(resumed.read_until_output([&](const std::string& out) {
        return ScreenModel(out).row(before.cursor_row()) == before.row(before.cursor_row());
    }));
    const ScreenModel after = screen_of(resumed);
    for (int r = 0; r < ScreenModel::rows; ++r) EXPECT_EQ(after.row(r), before.row(r)) << r;
    EXPECT_EQ(after.cursor_column(), before.cursor_column());
    resumed.send("\x7f\x7fqu\ry");
    EXPECT_TRUE(exited_cleanly(resumed));

    const std::vector<std::string> whole = recordings_in(state_of(home));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_NE(whole[0], cut[0]);
    EXPECT_EQ(run_piped({binary, "--replay", whole[0]}, "").out,
              run_piped(in_home(home, game.args), keys + "st\b\bqu\ny").out);
    const std::vector<std::string> missions = lines_of(read_file(state_of(home) + "/history.tsv"));
    ASSERT_EQ(missions.size(), 3u);
    EXPECT_NE(missions[0].find("\tARKHANGELSK\tcrashed\t1570\t\t0"), std::string::npos);
    EXPECT_NE(missions[1].find("\tquit\t"), std::string::npos) << missions[1];

    const PipedRun again = run_piped(in_home(home, {"--resume"}), "");
    EXPECT_EQ(again.ending.exit_code, 1);
    EXPECT_EQ(again.err, none);
}

// A mission cut off by a terminal gone away (its hang-up ignored, as under nohup, so the
// game sees its input end) is written down as cut off; resumed and ended, it is one line,
// its ending in the cut-off's place.
TEST(KeptGames, ACutOffMissionIsOneLineOnceResumed) {
    ScratchFolder home;
    const Golden game = golden("crash_after_airburst");
    std::string keys = game.keys;
    ASSERT_TRUE(keys.ends_with("n\n"));
    keys.replace(keys.size() - 2, 2, "y\n");  // a second mission begins
    const std::string cut_at = run_piped(in_home(home, game.args), keys).out;
    std::vector<std::string> ignoring_hangups = {"/bin/sh", "-c", "trap '' HUP; exec \"$@\"", "sh"};
    const std::vector<std::string> command = in_home(home, game.args);
    ignoring_hangups.insert(ignoring_hangups.end(), command.begin(), command.end());
    {
        PtyChild child(ignoring_hangups);
        child.send("\r");
        ASSERT_TRUE(child.read_until("ORBITING OVER THE ARCTIC"));
        child.send(typed(keys.substr(1)));
        ASSERT_TRUE(child.read_until_transcript(cut_at));
        child.hang_up();
        EXPECT_EQ(child.wait_end().signal, 0);  // it ended by itself, its output failing
    }
    const std::string log = state_of(home) + "/history.tsv";
    std::vector<std::string> missions = lines_of(read_file(log));
    ASSERT_EQ(missions.size(), 3u) << read_file(log);
    EXPECT_NE(missions[0].find("\tARKHANGELSK\tcrashed\t1570\t\t0"), std::string::npos);
    EXPECT_NE(missions[1].find("\tcut off\t"), std::string::npos) << missions[1];
    EXPECT_NE(run_piped(in_home(home, {"--history"}), "").out.find(" cut off "), std::string::npos);

    PtyChild resumed(in_home(home, {"--resume"}));
    // At the second mission's prompt: a key typed while the replay runs would only skip a
    // wait of it.
    ASSERT_TRUE(resumed.read_until_output([](const std::string& out) {
        const ScreenModel model(out);
        return count_of(out, "GOOD LUCK!") == 2 &&
               model.row(model.cursor_row()).starts_with("COMMAND?");
    }));
    resumed.send("qu\ry");
    EXPECT_TRUE(exited_cleanly(resumed));
    missions = lines_of(read_file(log));
    ASSERT_EQ(missions.size(), 3u) << read_file(log);
    EXPECT_NE(missions[0].find("\tARKHANGELSK\tcrashed\t1570\t\t0"), std::string::npos);
    EXPECT_NE(missions[1].find("\tquit\t"), std::string::npos) << missions[1];
    const std::string listed = run_piped(in_home(home, {"--history"}), "").out;
    EXPECT_NE(listed.find("\n2 missions, 0 landed"), std::string::npos) << listed;
}

// A window closed mid-mission (the terminal hangs up, or its SIGHUP is sent as tmux's
// kill-session does) still writes the mission down, as cut off, and the program ends by the
// hang-up, as it would have; in the plain lines of --plain too.
TEST(KeptGames, AClosedWindowWritesTheMissionDownAsCutOff) {
    struct Case {
        const char* name;
        bool plain;
        bool terminal_closed;  // else SIGHUP is sent to a terminal that is still there
    };
    const Case cases[] = {
        {"terminal closed", false, true},
        {"SIGHUP sent", false, false},
        {"--plain, terminal closed", true, true},
        {"--plain, SIGHUP sent", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder home;
        const Golden game = golden("crash_after_airburst");
        std::string keys = game.keys;
        ASSERT_TRUE(keys.ends_with("n\n"));
        keys.replace(keys.size() - 2, 2, "y\n");  // a second mission begins
        const std::string cut_at = run_piped(in_home(home, game.args), keys).out;
        std::vector<std::string> args = game.args;
        if (c.plain) args.push_back("--plain");
        PtyChild child(in_home(home, args));
        child.send("\r");
        ASSERT_TRUE(child.read_until("ORBITING OVER THE ARCTIC"));
        child.send(typed(keys.substr(1)));
        if (c.plain) {
            ASSERT_TRUE(child.read_until_output([](const std::string& out) {
                return count_of(out, "GOOD LUCK!") == 2 && out.ends_with("COMMAND? ");
            }));
        } else {
            ASSERT_TRUE(child.read_until_transcript(cut_at));
        }
        if (c.terminal_closed) {
            child.hang_up();
        } else {
            child.kill(SIGHUP);
        }
        EXPECT_EQ(child.wait_end().signal, SIGHUP);
        const std::string log = read_file(state_of(home) + "/history.tsv");
        const std::vector<std::string> missions = lines_of(log);
        ASSERT_EQ(missions.size(), 3u) << log;  // and the empty one after the last line end
        EXPECT_NE(missions[0].find("\tARKHANGELSK\tcrashed\t1570\t\t0"), std::string::npos);
        EXPECT_NE(missions[1].find("\tcut off\t"), std::string::npos) << missions[1];
        const std::vector<std::string> cut = recordings_in(state_of(home));
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_NE(missions[1].find(cut[0].substr(cut[0].find_last_of('/') + 1)), std::string::npos)
            << missions[1];
    }
}

// With --record-dir every game is a new file in the folder, on pipes too, and each replays
// to its game; a folder that cannot take games is refused before anything is played.
// With --record-dir every game is a new file in the folder, on pipes and at a terminal, and
// each replays to its game; the log of missions stands beside them, which --history lists,
// and nothing at all goes to the state folder (a host's account may have no home to write).
TEST(RecordDir, EveryGameIsANewFileAndTheStateFolderIsLeftAlone) {
    ScratchFolder home;
    const std::string dir = home.path("games");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    write_file(dir + "/notes.txt", "mine");
    write_file(home.path("state"), "");  // no state folder can be made
    const Golden game = golden("crash_after_airburst");
    std::vector<std::string> args = game.args;
    args.insert(args.end(), {"--record-dir", dir});
    const PipedRun run = run_piped(in_home(home, args), game.keys);
    EXPECT_EQ(run.ending.exit_code, 0);
    EXPECT_EQ(run.out, game.out);
    EXPECT_EQ(run.err, "");
    PtyChild child(in_home(home, args));
    play_at_terminal(child, game);
    EXPECT_EQ(child.output().find("x7bomber:"), std::string::npos) << child.output();

    const std::vector<std::string> games = recordings_in(dir);
    ASSERT_EQ(games.size(), 2u);
    for (const std::string& path : games) {
        EXPECT_EQ(run_piped({binary, "--replay", path}, "").out, game.out) << path;
    }
    EXPECT_EQ(read_file(dir + "/notes.txt"), "mine");
    EXPECT_EQ(files_in(home.path()), (std::vector<std::string>{"games", "state"}));
    EXPECT_EQ(read_file(home.path("state")), "");
    const PipedRun listed = run_piped(in_home(home, {"--history", "--record-dir", dir}), "");
    EXPECT_EQ(listed.ending.exit_code, 0);
    EXPECT_NE(listed.out.find("\n2 missions, 0 landed, 0 targets destroyed.\n"), std::string::npos)
        << listed.out;
}

TEST(RecordDir, AFolderThatCannotTakeGamesIsRefused) {
    ScratchFolder home;
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    write_file(home.path("file"), "");
    const std::string locked = home.path("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    // Whoever may write anywhere (root) plays as nobody here.
    std::vector<std::string> as_player = {binary};
    if (::geteuid() == 0) {
        as_player = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                     binary};
    }
    struct Case {
        std::string dir;
        std::string problem;
    };
    const Case cases[] = {
        {home.path("missing"),
         "cannot use the folder '" + home.path("missing") + "': No such file or directory"},
        {home.path("file"), "'" + home.path("file") + "' is not a folder"},
        {locked, "cannot write in the folder '" + locked + "': Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        std::vector<std::string> command = as_player;
        command.insert(command.end(), {"--record-dir", c.dir});
        const PipedRun run = run_piped(command, "\n");
        EXPECT_EQ(run.ending.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "x7bomber: --record-dir: " + c.problem + "\n");
    }
    EXPECT_EQ(files_in(locked), std::vector<std::string>{});
}

}  // namespace
}  // namespace x7::test
