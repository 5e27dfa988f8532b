// What a host's --resume takes (the lobby offers the same game): the player's own newest
// game that was cut off, never another player's, and never one passed over for being newer:
// a game that ended, or one whose recording reached the host's cap, which would end again at
// once.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keeping/game_folder.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

namespace fs = std::filesystem;

const std::string binary = X7_BINARY;

TEST(HostResume, AGamesPlayerIsTheNameInItsFileName) {
    const struct {
        const char* name;
        const char* player;
    } cases[] = {
        {"2026-12-24T23-59-01Z-4711.ace.x7rec", "ace"},
        {"2026-12-24T23-59-01Z-4711-2.bob7.x7rec", "bob7"},
        {"2026-12-24T23-59-01Z-4711.x7rec", ""},
        {"2026-12-24T23-59-01Z-4711-3.x7rec", ""},
        {"notagame.ace.x7rec", ""},
        {"2026-12-24T23-59-01Z-4711.ace.x7rec.new", ""},
    };
    for (const auto& [name, player] : cases) EXPECT_EQ(game_player(name), player) << name;
}

// A game of `player` played on pipes into `folder` with `keys` (and the options), kept under
// the name of the second `second` of a fixed minute, so that the games sort as listed.
void keep_game(const std::string& folder, const std::string& player, const std::string& keys,
               int second, std::vector<std::string> options = {}) {
    const ScratchFolder scratch;
    std::vector<std::string> args = {binary, "--record-dir", scratch.path(""), "--player", player};
    args.insert(args.end(), options.begin(), options.end());
    run_piped(args, keys);  // a game at the cap ends with its line, and status 1
    const std::vector<std::string> made = files_in(scratch.path(""));
    std::vector<std::string> games;
    for (const std::string& name : made) {
        if (name.ends_with(".x7rec")) games.push_back(name);
    }
    ASSERT_EQ(games.size(), 1u);
    const std::string name = "2026-12-24T23-59-" + std::string(second < 10 ? "0" : "") +
                             std::to_string(second) + "Z-1." + player + ".x7rec";
    fs::copy_file(scratch.path(games.front()), folder + "/" + name);
}

TEST(HostResume, TheNewestOwnCutOffGameAndNoOther) {
    const ScratchFolder host;
    const std::string ace = host.path("");
    keep_game(ace, "ace", "\nst\n", 1);                          // cut off: the one to resume
    keep_game(ace, "bob", "\nra\n", 2);                          // another's, cut off
    keep_game(ace, "ace", "\nqu\ny", 3);                         // ended
    keep_game(ace, "ace", "\nau\n" + std::string(3000, '1'), 4,  // at the cap of 1 KiB
              {"--record-cap", "1"});
    const std::string capped = read_file(host.path("2026-12-24T23-59-04Z-1.ace.x7rec"));
    ASSERT_GE(capped.size(), 1024u);

    const PipedRun resumed = run_piped(
        {binary, "--record-dir", ace, "--player", "ace", "--record-cap", "1", "--resume"}, "");
    EXPECT_EQ(resumed.ending.exit_code, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("COMMAND? st\n"), std::string::npos) << resumed.out;
    for (const char* other : {"COMMAND? ra", "COMMAND? qu", "AUTO PILOT"}) {
        EXPECT_EQ(resumed.out.find(other), std::string::npos) << other;
    }
    // Passed over, and kept as they were.
    EXPECT_EQ(read_file(host.path("2026-12-24T23-59-04Z-1.ace.x7rec")), capped);
    EXPECT_TRUE(fs::exists(host.path("2026-12-24T23-59-02Z-1.bob.x7rec")));
}

}  // namespace
}  // namespace x7::test
