// A host's games in progress: found in the players' folders and the guests', by player,
// with the size of the terminal their lobby keeps beside each; what is not a player's
// folder, a game over, or a size that does not read is passed over.
#include "keeping/host_games.hpp"

#include <algorithm>
#include <cstdint>
#include <ctime>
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

// Over the host's cap, the oldest guests' games go first, even before a player's older one;
// then the players' games oldest first across players, each player's newest few spared,
// until the games are back under the cap. Games in progress, the logs of missions, other
// files and a player's folder that is a link stay, and only games count.
TEST(HostGames, GuestsGamesArePrunedFirst) {
    constexpr std::int64_t game_bytes = 100;
    const struct {
        const char* folder;
        std::time_t began;
        bool held;
    } games[] = {
        {"players/ace", 500, false},  {"players/ace", 1500, false}, {"players/ace", 1600, false},
        {"players/ace", 1700, false}, {"players/bob", 600, true},   {"players/bob", 1550, false},
        {"players/bob", 1800, false}, {"players/bob", 1900, false}, {"guests", 2000, false},
        {"guests", 2100, true},       {"guests", 2200, false},
    };
    const auto name_of = [](const auto& game) {
        return std::string(game.folder) + "/" + game_file_name(game.began, 4711, 1);
    };
    const struct {
        std::int64_t cap;
        std::vector<std::time_t> removed;
        std::int64_t kept_bytes;
    } cases[] = {
        {1100, {}, 1100},                        // at the cap: nothing goes
        {1050, {2000}, 1000},                    // a guest's, not ace's older one
        {750, {2000, 2200, 500, 1500}, 700},     // the guests', then the oldest players'
        {0, {2000, 2200, 500, 1500, 1550}, 600}  // all but the held and the spared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        ScratchFolder host;
        for (const char* folder :
             {"players", "players/ace", "players/bob", "guests", "elsewhere"}) {
            ASSERT_EQ(::mkdir(host.path(folder).c_str(), 0755), 0);
        }
        ASSERT_EQ(::symlink(host.path("elsewhere").c_str(), host.path("players/cat").c_str()), 0);
        const std::string outside = "elsewhere/" + game_file_name(100, 1, 1);
        write_file(host.path(outside), std::string(game_bytes, 'x'));
        write_file(host.path("players/ace/history.tsv"), std::string(10 * game_bytes, 'h'));
        write_file(host.path("players/keys"), std::string(10 * game_bytes, 'k'));
        std::vector<int> held;
        for (const auto& game : games) {
            write_file(host.path(name_of(game)), std::string(game_bytes, 'x'));
            if (!game.held) continue;
            held.push_back(open_to_hold(host.path(name_of(game))));
            ASSERT_TRUE(hold_game(held.back()));
        }
        EXPECT_EQ(prune_host_games(host.path(), c.cap, 2), c.kept_bytes);
        for (const auto& game : games) {
            const bool removed =
                std::find(c.removed.begin(), c.removed.end(), game.began) != c.removed.end();
            EXPECT_EQ(::access(host.path(name_of(game)).c_str(), F_OK) != 0, removed)
                << name_of(game);
        }
        for (const char* other : {"players/ace/history.tsv", "players/keys"}) {
            EXPECT_EQ(::access(host.path(other).c_str(), F_OK), 0) << other;
        }
        EXPECT_EQ(::access(host.path(outside).c_str(), F_OK), 0);
        for (int fd : held) ::close(fd);
    }
}

}  // namespace
}  // namespace x7::test
