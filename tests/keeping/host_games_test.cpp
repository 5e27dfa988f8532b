// A host's games in progress: found in the players' folders and the guests', by player,
// with the size of the terminal their lobby keeps beside each; what is not a player's
// folder, a game over, or a size that does not read is passed over.
#include "keeping/host_games.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "keeping/game_folder.hpp"
#include "recordings/recording_file.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

TEST(HostGames, InProgressByPlayerWithTheirTerminals) {
    ScratchFolder host;
    for (const char* folder : {"players", "players/ace", "players/bob", "players/Bad", "guests"}) {
        ASSERT_EQ(::mkdir(host.path(folder).c_str(), 0755), 0);
    }
    // A game in play is held by its process; here the test holds it.
    std::vector<int> held;
    const auto game = [&](const std::string& folder, long process, bool playing) {
        const std::string path = host.path(folder + "/" + game_file_name(1798156741, process, 1));
        const CreatedRecording made = create_recording(path);
        EXPECT_GE(made.fd, 0) << made.problem;
        if (playing) {
            EXPECT_TRUE(hold_game(made.fd));
            held.push_back(made.fd);
        } else {
            ::close(made.fd);
        }
    };
    game("players/ace", 4711, true);
    game("players/bob", 4712, false);  // over
    game("players/Bad", 4713, true);   // not a name as the registry keeps it
    game("guests", 4714, true);
    ASSERT_TRUE(write_terminal_size(host.path("players/ace"), 4711, 132, 43));
    write_file(terminal_size_path(host.path("guests"), 4714), "80 by 24\n");

    const std::vector<HostGame> games = games_in_progress(host.path());
    ASSERT_EQ(games.size(), 2u);
    std::vector<std::string> seen;
    for (const HostGame& g : games) {
        seen.push_back(g.player + " " + std::to_string(g.columns) + "x" + std::to_string(g.rows));
        EXPECT_EQ(g.started, 1798156741);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"ace 132x43", "guest 0x0"}));
    EXPECT_EQ(read_file(terminal_size_path(host.path("players/ace"), 4711)), "132x43\n");
    for (int fd : held) ::close(fd);
    EXPECT_EQ(games_in_progress(host.path()).size(), 0u);
}

// The sizes a killed lobby left go, a minute on: those beside no game in progress and their
// drafts; a game's in progress stays, and so do a young one and every other file.
TEST(HostGames, StaleTerminalSizesGo) {
    ScratchFolder folder;
    const std::string playing = folder.path(game_file_name(1798156741, 4714, 1, "ace"));
    const CreatedRecording made = create_recording(playing);
    ASSERT_GE(made.fd, 0) << made.problem;
    ASSERT_TRUE(hold_game(made.fd));
    const struct {
        const char* name;
        bool old;
        bool stays;
    } files[] = {
        {".4711.terminal", true, false},     {".4712.terminal.new", true, false},
        {".4713.terminal", false, true},     {".4714.terminal", true, true},
        {".4714.terminal.new", true, false}, {".x.terminal", true, true},
        {".4715.terminalx", true, true},     {"history.tsv", true, true},
        {"4716.terminal", true, true},
    };
    for (const auto& file : files) {
        write_file(folder.path(file.name), "80x24\n");
        if (file.old) {
            const timespec times[2] = {{1, 0}, {1, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, folder.path(file.name).c_str(), times, 0), 0);
        }
    }
    remove_stale_terminal_sizes(folder.path(""));
    for (const auto& file : files) {
        EXPECT_EQ(::access(folder.path(file.name).c_str(), F_OK) == 0, file.stays) << file.name;
    }
    ::close(made.fd);
}

}  // namespace
}  // namespace x7::test
