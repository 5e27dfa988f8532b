// The folders that keep games: where the state folder is, the names of new games (never one
// that is taken), and the pruning of the oldest.
#include "keeping/game_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "keeping/game_keeping.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/recording_format.hpp"
#include "tests/support/file_faults.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// Sets an environment variable (or unsets it, for nullopt) for the test's span.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StateFolder, FromTheEnvironment) {
    struct Case {
        std::optional<std::string> state, home;
        std::string path;  // "" for none
    };
    const Case cases[] = {
        {"/s", "/h", "/s/x7bomber"},
        {std::nullopt, "/h", "/h/.local/state/x7bomber"},
        {"", "/h", "/h/.local/state/x7bomber"},
        {"relative/state", "/h", "/h/.local/state/x7bomber"},
        {std::nullopt, std::nullopt, ""},
        {"relative", "also/relative", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        const ScopedVariable state("XDG_STATE_HOME", c.state);
        const ScopedVariable home("HOME", c.home);
        const StateFolder folder = state_folder();
        EXPECT_EQ(folder.path, c.path);
        EXPECT_EQ(folder.problem.empty(), !c.path.empty()) << folder.problem;
    }
}

TEST(StateFolder, IsMadeWithTheFoldersAboveIt) {
    ScratchFolder scratch;
    const std::string path = scratch.path("home/.local/state/x7bomber");
    EXPECT_EQ(make_state_folder(path), "");
    EXPECT_EQ(check_game_folder(path), "");
    EXPECT_EQ(make_state_folder(path), "") << "a folder that stands is no problem";
    write_file(scratch.path("file"), "");
    EXPECT_NE(make_state_folder(scratch.path("file/x7bomber")), "");
}

// A folder that cannot be made is named with the reason, and the ones above it that were
// made stand; one made only on a second try (an interrupted call) is no problem.
TEST(StateFolder, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    struct Case {
        const char* name;
        std::deque<int> errors;  // of each folder made, the highest first
        std::string refused;     // the folder named, below the scratch folder; "" for none
        std::string reason;
    };
    const Case cases[] = {
        {"the first above it", {EACCES}, "home", "Permission denied"},
        {"one between", {0, ENOSPC}, "home/.local", "No space left on device"},
        {"its own", {0, 0, 0, EROFS}, "home/.local/state/x7bomber", "Read-only file system"},
        {"interrupted", {EINTR, 0, EINTR}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string path = scratch.path("home/.local/state/x7bomber");
        CallFaults faults{CallFaults::Call::mkdir, c.errors};
        std::string problem;
        {
            const FaultedCall faulted(faults);
            problem = make_state_folder(path);
        }
        if (c.refused.empty()) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(check_game_folder(path), "");
            continue;
        }
        EXPECT_EQ(problem, "cannot make the folder '" + scratch.path(c.refused) + "': " + c.reason);
        const std::string above = c.refused.substr(0, c.refused.rfind('/') + 1);
        if (!above.empty()) {
            EXPECT_EQ(check_game_folder(scratch.path(above)), "");
        }
        EXPECT_NE(check_game_folder(scratch.path(c.refused)), "");
    }
}

TEST(GameFiles, NamesSortAsTheGamesBegan) {
    EXPECT_EQ(game_file_name(0, 4711, 1), "1970-01-01T00-00-00Z-4711.x7rec");
    EXPECT_EQ(game_file_name(1798156741, 12, 2), "2026-12-24T23-59-01Z-12-2.x7rec");
    EXPECT_EQ(game_file_name(1798156741, 12, 1, "ace"), "2026-12-24T23-59-01Z-12.ace.x7rec");
    EXPECT_EQ(game_file_name(1798156741, 12, 3, "ace"), "2026-12-24T23-59-01Z-12-3.ace.x7rec");

    ScratchFolder scratch;
    // Written in another order than they began, with files that are no games among them.
    const std::vector<std::string> names = {
        "2026-12-24T23-59-01Z-99-2.x7rec",
        "2026-12-24T23-59-01Z-100.x7rec",
        "2026-12-24T23-59-01Z-99.x7rec",
        "2025-01-01T00-00-00Z-7.x7rec",
        "notes.x7rec",
        "2026-12-24T23-59-01Z-5.txt",
        "history.tsv",
    };
    for (const std::string& name : names) write_file(scratch.path(name), "");
    EXPECT_EQ(kept_games(scratch.path()),
              (std::vector<std::string>{scratch.path("2025-01-01T00-00-00Z-7.x7rec"),
                                        scratch.path("2026-12-24T23-59-01Z-99.x7rec"),
                                        scratch.path("2026-12-24T23-59-01Z-100.x7rec"),
                                        scratch.path("2026-12-24T23-59-01Z-99-2.x7rec")}));
}

// A game begun in the same second as another of the same process number gets the next
// free name; the file of the other is left as it was.
TEST(GameFiles, ANewGameNeverTakesANameInUse) {
    ScratchFolder scratch;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t <= now + 2; ++t) {
        write_file(scratch.path(game_file_name(t, ::getpid(), 1)), "taken");
        write_file(scratch.path(game_file_name(t, ::getpid(), 2)), "taken");
    }
    const NewGameFile game = create_game_file(scratch.path());
    ASSERT_GE(game.fd, 0) << game.problem;
    ::close(game.fd);
    EXPECT_TRUE(game.path.ends_with("-" + std::to_string(::getpid()) + "-3.x7rec")) << game.path;
    EXPECT_EQ(read_file(game.path), recording_header());  // made with its first line
    EXPECT_EQ(files_in(scratch.path()).size(), 7u);
    for (const std::string& name : files_in(scratch.path())) {
        if (scratch.path(name) != game.path) {
            EXPECT_EQ(read_file(scratch.path(name)), "taken");
        }
    }

    // A folder named with a separator at its end gets no second one.
    const NewGameFile next = create_game_file(scratch.path() + "/");
    ASSERT_GE(next.fd, 0) << next.problem;
    ::close(next.fd);
    EXPECT_TRUE(next.path.starts_with(scratch.path() + "/2")) << next.path;

    const NewGameFile nowhere = create_game_file(scratch.path("missing"));
    EXPECT_EQ(nowhere.fd, -1);
    EXPECT_NE(nowhere.problem.find("No such file or directory"), std::string::npos);
}

TEST(GameFiles, PruningKeepsTheNewestAndWhatIsNoGame) {
    ScratchFolder scratch;
    for (int i = 0; i < 6; ++i) write_file(scratch.path(game_file_name(1000 + i, 1, 1)), "");
    write_file(scratch.path("history.tsv"), "log");
    // The second oldest is in play: held, as its game holds it.
    const int in_play = open_to_hold(scratch.path(game_file_name(1001, 1, 1)));
    ASSERT_GE(in_play, 3);
    ASSERT_TRUE(hold_game(in_play));
    prune_games(scratch.path(), 3);
    EXPECT_EQ(files_in(scratch.path()),
              (std::vector<std::string>{game_file_name(1001, 1, 1), game_file_name(1003, 1, 1),
                                        game_file_name(1004, 1, 1), game_file_name(1005, 1, 1),
                                        "history.tsv"}));
    ::close(in_play);
    prune_games(scratch.path(), 3);
    EXPECT_EQ(files_in(scratch.path()),
              (std::vector<std::string>{game_file_name(1003, 1, 1), game_file_name(1004, 1, 1),
                                        game_file_name(1005, 1, 1), "history.tsv"}));
}

// A host's game of --record-dir: named for its player, and only the newest games kept,
// this one among them; with no number given, every game stays.
TEST(GameFiles, AHostKeepsEachPlayersNewestGames) {
    ScratchFolder scratch;
    for (int i = 0; i < 5; ++i) write_file(scratch.path(game_file_name(1000 + i, 1, 1, "ace")), "");
    GameKeeping keeping = prepare_keeping(scratch.path(), false, FolderKeeping{"ace", 3});
    ASSERT_EQ(keeping.refusal, "");
    ASSERT_GE(keeping.game.fd, 0);
    ::close(keeping.game.fd);
    EXPECT_TRUE(keeping.game.path.ends_with("-" + std::to_string(::getpid()) + ".ace.x7rec"))
        << keeping.game.path;
    EXPECT_EQ(kept_games(scratch.path()),
              (std::vector<std::string>{scratch.path(game_file_name(1003, 1, 1, "ace")),
                                        scratch.path(game_file_name(1004, 1, 1, "ace")),
                                        keeping.game.path}));
    keeping = prepare_keeping(scratch.path(), false);
    ASSERT_GE(keeping.game.fd, 0);
    ::close(keeping.game.fd);
    EXPECT_EQ(kept_games(scratch.path()).size(), 4u);
}

}  // namespace
}  // namespace x7::test
