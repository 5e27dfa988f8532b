// The host's web pages: the replay link the web edition unpacks, the page's tables with
// everything in them escaped, and the folder put in place whole.
#include "program/host_pages.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program/silent_replays.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/file_faults.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

TEST(HostPages, AReplayLinkIsARawDeflateStreamInBase64url) {
    // Stored blocks: a header byte, the length and its complement, the bytes as they are.
    EXPECT_EQ(replay_link("abc"), "x7bomber.html#game=AQMA_P9hYmM");  // 01 03 00 fc ff abc
    EXPECT_EQ(replay_link(""), "x7bomber.html#game=AQAA__8");         // 01 00 00 ff ff
    // Longer than a block: the first is not the last, and holds 65535 bytes.
    const std::string link = replay_link(std::string(65536, 'a'));
    EXPECT_TRUE(link.starts_with("x7bomber.html#game=AP__AABh")) << link.substr(0, 40);
    // 65536 bytes and two headers of 5: 65546 bytes, 87395 base64url digits.
    EXPECT_EQ(link.size(), std::string("x7bomber.html#game=").size() + 87395);
}

ListedMission listed(std::string player, std::string when, std::string target, std::string ending,
                     double seconds, std::string destroyed, int complexes, std::string game) {
    ListedMission m{{std::move(player),
                     std::move(when),
                     std::move(target),
                     std::move(ending),
                     seconds,
                     std::move(destroyed),
                     complexes,
                     {}},
                    std::move(game),
                    {},
                    {}};
    if (!m.game.empty()) m.link = replay_link(m.game);
    return m;
}

TEST(HostPages, ThePageListsTheBestAndTheRecentWithTheirGames) {
    std::vector<ListedMission> missions = {
        listed("ace", "2027-01-01 10:00:00", "MOSCOW", "landed", 4000, "MOSCOW", 1, "a.x7rec"),
        listed("bob", "2027-01-02 10:00:00", "KIEV", "landed", 3000, "KIEV", 1, "b.x7rec"),
        listed("cy", "2027-01-03 10:00:00", "<b>&\"'", "quit", 5, "", 0, ""),
    };
    missions[1].map = "b-1.svg";
    const std::string page = host_page(missions);
    const std::size_t best = page.find("<table id=\"best\">");
    const std::size_t players = page.find("<table id=\"players\">");
    const std::size_t recent = page.find("<table id=\"recent\">");
    ASSERT_NE(best, std::string::npos);
    ASSERT_LT(best, players);
    ASSERT_LT(players, recent);
    // The best: bob's shorter mission first, and only those home with a city.
    const std::string best_table = page.substr(best, players - best);
    EXPECT_LT(best_table.find("<td>bob</td>"), best_table.find("<td>ace</td>"));
    EXPECT_EQ(best_table.find("<td>cy</td>"), std::string::npos);
    // The recent: the newest first, each with its replay and recording when it has a game.
    const std::string recent_table = page.substr(recent);
    EXPECT_LT(recent_table.find("<td>cy</td>"), recent_table.find("<td>bob</td>"));
    EXPECT_LT(recent_table.find("<td>bob</td>"), recent_table.find("<td>ace</td>"));
    EXPECT_NE(recent_table.find("<a href=\"" + replay_link("b.x7rec") + "\">replay</a>"),
              std::string::npos);
    EXPECT_NE(recent_table.find("<a href=\"games/b.x7rec\" download>recording</a>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>&lt;b&gt;&amp;&quot;&#39;</td>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(count_of(page, "replay</a>"), 2u + 2u);  // in both tables
    EXPECT_NE(recent_table.find("<a href=\"maps/b-1.svg\">map</a>"), std::string::npos);
    EXPECT_EQ(count_of(page, "map</a>"), 1u + 1u);  // bob's, in both tables
}

// The folder: written whole, then in OUT's place; a second run replaces it and leaves no
// draft; what is not a folder is refused.
TEST(HostPages, TheFolderIsPutInPlaceWhole) {
    ScratchFolder scratch;
    const std::string host = scratch.path("host");
    ASSERT_EQ(::mkdir(host.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((host + "/players").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((host + "/players/ace").c_str(), 0755), 0);
    const PipedRun flown = run_piped(
        {X7_BINARY, "--record-dir", host + "/players/ace", "--player", "ace", "--seed", "45296.78"},
        "\nst\nqu\ny");
    ASSERT_EQ(flown.ending.exit_code, 0) << flown.err;
    // A second game cut off in its mission, which its player may take up again: no map.
    ASSERT_EQ(::mkdir((host + "/players/bo").c_str(), 0755), 0);
    const PipedRun cut = run_piped(
        {X7_BINARY, "--record-dir", host + "/players/bo", "--player", "bo", "--seed", "100"},
        "\nst\n");
    ASSERT_EQ(cut.ending.exit_code, 0) << cut.err;
    write_file(host + "/x7bomber.html", "the web edition");

    const std::string out = scratch.path("out");
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(write_host_pages(host, out), "");
        EXPECT_EQ(files_in(out),
                  (std::vector<std::string>{"games", "index.html", "maps", "x7bomber.html"}));
        EXPECT_EQ(files_in(scratch.path()), (std::vector<std::string>{"host", "out"}));
    }
    std::vector<std::string> games = files_in(out + "/games");
    ASSERT_EQ(games.size(), 2u);
    if (!games.front().ends_with(".ace.x7rec")) std::swap(games.front(), games.back());
    EXPECT_TRUE(games.front().ends_with(".ace.x7rec"));
    EXPECT_EQ(read_file(out + "/games/" + games.front()),
              read_file(host + "/players/ace/" + games.front()));
    const std::string page = read_file(out + "/index.html");
    EXPECT_NE(page.find(replay_link(read_file(out + "/games/" + games.front()))),
              std::string::npos);
    // The quit mission's map, as --map draws it; none of the mission cut off.
    const std::string stem = games.front().substr(0, games.front().size() - 6);
    EXPECT_EQ(files_in(out + "/maps"), (std::vector<std::string>{stem + "-1.svg"}));
    const std::vector<std::string> drawn = game_maps(read_file(out + "/games/" + games.front()));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(read_file(out + "/maps/" + stem + "-1.svg"), drawn[0]);
    EXPECT_NE(page.find("<a href=\"maps/" + stem + "-1.svg\">map</a>"), std::string::npos);
    EXPECT_EQ(count_of(page, "map</a>"), 1u);
    EXPECT_NE(page.find("<td>bo</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>cut off</td>"), std::string::npos);
    EXPECT_EQ(read_file(out + "/x7bomber.html"), "the web edition");

    write_file(scratch.path("file"), "");
    EXPECT_NE(write_host_pages(host, scratch.path("file")), "");
    EXPECT_EQ(read_file(scratch.path("file")), "");
}

// OUT/ is the folder OUT, its draft beside it; the drafts of killed runs go an hour on, and
// a link of that name is no draft: what it leads to stays.
TEST(HostPages, TheDraftsStandBesideTheFolder) {
    ScratchFolder scratch;
    const std::string host = scratch.path("host");
    ASSERT_EQ(::mkdir(host.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((host + "/players").c_str(), 0755), 0);
    const std::string elsewhere = scratch.path("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((elsewhere + "/games").c_str(), 0755), 0);
    write_file(elsewhere + "/index.html", "not the pages'");
    write_file(elsewhere + "/games/2026-12-24T23-59-01Z-1.x7rec", "x7bomber recording 1\n");
    const std::string out = scratch.path("out");
    for (const char* draft : {"out.new-1", "out.new-2"}) {
        ASSERT_EQ(::mkdir(scratch.path(draft).c_str(), 0755), 0);
        write_file(scratch.path(draft) + "/index.html", "half");
    }
    const timespec old[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path("out.new-1").c_str(), old, 0), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), scratch.path("out.new-3").c_str()), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path("out.new-3").c_str(), old, AT_SYMLINK_NOFOLLOW),
              0);

    ASSERT_EQ(write_host_pages(host, out + "/"), "");
    EXPECT_EQ(files_in(out), (std::vector<std::string>{"games", "index.html", "maps"}));
    EXPECT_EQ(files_in(scratch.path()),
              (std::vector<std::string>{"elsewhere", "host", "out", "out.new-2", "out.new-3"}));
    EXPECT_EQ(files_in(elsewhere + "/games"),
              std::vector<std::string>{"2026-12-24T23-59-01Z-1.x7rec"});
    EXPECT_EQ(read_file(elsewhere + "/index.html"), "not the pages'");
    EXPECT_NE(write_host_pages(host, "/"), "");
}

// A page that cannot be written through to disk, or a folder that cannot take OUT's place,
// leaves OUT as it was and no draft beside it, and says why.
TEST(HostPages, AFailedRunLeavesThePagesAsTheyWere) {
    ScratchFolder scratch;
    const std::string host = scratch.path("host");
    ASSERT_EQ(::mkdir(host.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((host + "/players").c_str(), 0755), 0);
    write_file(host + "/x7bomber.html", "the web edition");
    const std::string out = scratch.path("out");
    ASSERT_EQ(write_host_pages(host, out), "");
    const std::string page = read_file(out + "/index.html");
    write_file(host + "/x7bomber.html", "a newer web edition");

    const std::string draft = out + ".new-" + std::to_string(static_cast<long>(::getpid()));
    using Call = CallFaults::Call;
    const struct {
        Call call;
        int error;
        std::string problem;
    } cases[] = {
        {Call::fsync, EIO, "cannot write '" + draft + "/x7bomber.html': " + std::strerror(EIO)},
        {Call::exchange, EINVAL,
         "cannot put the pages in place of '" + out + "': " + std::strerror(EINVAL)},
        // OUT gone meanwhile, as far as the exchange knew, and the rename refused by it.
        {Call::exchange, ENOENT,
         "cannot put the pages in place of '" + out + "': " + std::strerror(ENOTEMPTY)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        CallFaults faults{c.call, {c.error}};
        std::string problem;
        {
            const FaultedCall faulted(faults);
            problem = write_host_pages(host, out);
        }
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(faults.calls, 1);
        EXPECT_EQ(files_in(scratch.path()), (std::vector<std::string>{"host", "out"}));
        EXPECT_EQ(read_file(out + "/x7bomber.html"), "the web edition");
        EXPECT_EQ(read_file(out + "/index.html"), page);
    }
    ASSERT_EQ(write_host_pages(host, out), "");
    EXPECT_EQ(read_file(out + "/x7bomber.html"), "a newer web edition");
}

}  // namespace
}  // namespace x7::test
