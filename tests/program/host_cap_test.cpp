// The lobby keeps the host's games to --games-cap-mib as it starts a new mission: a guest's
// game goes before a player's older one, and a player's newest five stay.
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "keeping/game_folder.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;

TEST(HostCap, ANewMissionPrunesGuestsGamesFirst) {
    ScratchFolder scratch;
    for (const char* folder : {"host", "host/players", "host/players/ace", "host/guests"}) {
        ASSERT_EQ(::mkdir(scratch.path(folder).c_str(), 0755), 0);
    }
    // 2100 KiB of games against a cap of 1 MiB: the guest's, then ace's oldest, and no more.
    const std::string game(300 * 1024, 'x');
    std::vector<std::string> aces;
    for (int i = 0; i < 6; ++i) {
        aces.push_back(scratch.path("host/players/ace/" + game_file_name(1000 + i, 1, 1, "ace")));
        write_file(aces.back(), game);
    }
    const std::string guests = scratch.path("host/guests/" + game_file_name(2000, 1, 1));
    write_file(guests, game);
    write_file(scratch.path("host/players/ace/history.tsv"), game);
    // The session of a login without a key, as sshd writes it.
    write_file(scratch.path("auth"), "password\n");
    ASSERT_EQ(::chmod(scratch.path("auth").c_str(), 0600), 0);

    PtyChild lobby({"/usr/bin/env", "SSH_USER_AUTH=" + scratch.path("auth"), binary, "--host",
                    scratch.path("host"), "--games-cap-mib", "1"});
    ASSERT_TRUE(lobby.read_until("Your choice? "));
    // Looking at the lobby removes nothing.
    EXPECT_EQ(::access(guests.c_str(), F_OK), 0);
    lobby.send("n\r");
    ASSERT_TRUE(lobby.read_until("** X-7 BOMBER GAME **")) << lobby.output();
    EXPECT_NE(::access(guests.c_str(), F_OK), 0);
    EXPECT_NE(::access(aces.front().c_str(), F_OK), 0);
    for (std::size_t i = 1; i < aces.size(); ++i) {
        EXPECT_EQ(::access(aces[i].c_str(), F_OK), 0) << aces[i];
    }
    EXPECT_EQ(::access(scratch.path("host/players/ace/history.tsv").c_str(), F_OK), 0);
    EXPECT_EQ(kept_games(scratch.path("host/guests")).size(), 1u);  // the new game's
    lobby.hang_up();  // the game and the lobby end as at a dropped connection
    lobby.wait_end();
}

}  // namespace
}  // namespace x7::test
