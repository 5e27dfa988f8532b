// The hall of fame: the rule that orders missions and players, and its text at 80 columns
// and narrower.
#include "keeping/hall_of_fame.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// Ranks a small made-up log and compares the order and the printed text with results worked out by
// hand. The helper here builds one flown mission, and the log below, shared by the first three
// tests, is made of such missions. Those tests take it through the ranking of missions, the
// ranking of players and the finished tables. The log is const and the player test adds to a copy,
// so the tests can run in any order. The last test builds its own crowd to check the limits on
// size.
FlownMission flown(std::string player, std::string when, std::string target, std::string ending,
                   double seconds, std::string destroyed, int complexes) {
    return {std::move(player), std::move(when),      std::move(target), std::move(ending),
            seconds,           std::move(destroyed), complexes,         {}};
}

// Each pair differs in one thing the rule weighs, the better one second in the log.
const std::vector<FlownMission> log = {
    flown("ace", "2027-01-01 10:00:00", "MOSCOW", "landed", 4000, "KIEV", 5),  // secondary
    flown("bob", "2027-01-01 11:00:00", "MOSCOW", "landed", 4000, "MOSCOW", 0),
    flown("cy", "2027-01-01 12:00:00", "ODESSA", "landed", 3000, "ODESSA", 1),
    flown("dee", "2027-01-01 13:00:00", "ODESSA", "landed", 3000, "ODESSA", 2),  // complexes
    flown("eve", "2027-01-01 14:00:00", "KIEV", "landed", 3500, "KIEV", 2),
    flown("flo", "2027-01-01 15:00:00", "KIEV", "landed", 2500, "KIEV", 2),  // shorter
    flown("gus", "2027-01-02 09:00:00", "KIEV", "landed", 2500, "KIEV", 2),  // same, later
    flown("ace", "2027-01-02 10:00:00", "KIEV", "crashed", 900, "KIEV", 9),  // did not land
    flown("bob", "2027-01-02 11:00:00", "KIEV", "landed", 800, "", 9),       // bombed nothing
    flown("hal", "2027-01-02 12:00:00", "KIEV", "quit", 10, "", 0),
};

TEST(HallOfFame, TheRuleOrdersTheMissions) {
    std::vector<std::string> order;
    for (const FlownMission& m : best_missions(log)) order.push_back(m.player);
    // Seven of the ten missions rank; the crash, the landing without a city and the quit are left
    // out. Hitting the target outweighs complexes: ace destroyed 5 but bombed KIEV instead of
    // MOSCOW, and comes last. Then more complexes win, then the shorter time (dee's 3000 s before
    // eve's 3500 s), then the earlier date.
    EXPECT_EQ(order, (std::vector<std::string>{"flo", "gus", "dee", "eve", "cy", "bob", "ace"}));
}

TEST(HallOfFame, PlayersByMissionsHomeWithACityThenTheirBest) {
    std::vector<FlownMission> missions = log;
    // A second success puts eve first among the players, though its 9000 s and 0 complexes rank it
    // only seventh among the missions, behind bob's 4000 s.
    missions.push_back(flown("eve", "2027-01-03 10:00:00", "KIEV", "landed", 9000, "KIEV", 0));
    std::vector<std::string> order;
    std::vector<std::size_t> best;
    for (const PlayerRecord& r : player_records(missions)) {
        order.push_back(r.player);
        best.push_back(r.best);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"eve", "flo", "gus", "dee", "cy", "bob", "ace", "hal"}));
    // Places count from 1 in the list of best missions. Eve's added mission takes place 7 and
    // moves ace from 7 to 8; hal has no ranked mission, which is 0 here and "-" in the text.
    EXPECT_EQ(best, (std::vector<std::size_t>{4, 1, 2, 3, 5, 6, 8, 0}));
}

TEST(HallOfFame, TheTextAt80Columns) {
    EXPECT_EQ(hall_of_fame_text(log, 80),
              "HALL OF FAME\n"
              "\n"
              " #  PLAYER            TIME  BOMBED        TARGET        COMPLEXES  ENDED\n"
              " 1  flo             2500 s  KIEV          KIEV                  2  2027-01-01\n"
              " 2  gus             2500 s  KIEV          KIEV                  2  2027-01-02\n"
              " 3  dee             3000 s  ODESSA        ODESSA                2  2027-01-01\n"
              " 4  eve             3500 s  KIEV          KIEV                  2  2027-01-01\n"
              " 5  cy              3000 s  ODESSA        ODESSA                1  2027-01-01\n"
              " 6  bob             4000 s  MOSCOW        MOSCOW                0  2027-01-01\n"
              " 7  ace             4000 s  KIEV          MOSCOW                5  2027-01-01\n"
              "\n"
              "PLAYER        HOME WITH A CITY  BEST  MISSIONS\n"
              "flo                          1    #1         1\n"
              "gus                          1    #2         1\n"
              "dee                          1    #3         1\n"
              "eve                          1    #4         1\n"
              "cy                           1    #5         1\n"
              "bob                          1    #6         2\n"
              "ace                          1    #7         2\n");
    // An empty log gives no table at all, while a log without a ranked mission still lists its
    // players.
    EXPECT_EQ(hall_of_fame_text({}, 80), "HALL OF FAME\n\nNo missions flown yet.\n");
    EXPECT_EQ(hall_of_fame_text({log.back()}, 80),
              "HALL OF FAME\n\nNo mission has destroyed a city and landed yet.\n\n"
              "PLAYER        HOME WITH A CITY  BEST  MISSIONS\nhal                          0"
              "     -         1\n");
}

// However many missions and players, the text fits a screen of 25 rows with room for a
// prompt, and every line the width; narrower widths drop the last columns first.
TEST(HallOfFame, FitsTheScreenAtEveryWidth) {
    std::vector<FlownMission> many;
    for (int i = 0; i < 40; ++i) {
        // Complexes run from 0 to 19 twice, so players 19 and 39 tie at 19, and the shorter time,
        // 3019 s against 3039 s, puts player19 first.
        many.push_back(flown("player" + std::to_string(i), "2027-01-01 10:00:00", "MOSCOW",
                             "landed", 3000 + i, "MOSCOW", i % 20));
    }
    for (std::size_t width : {80u, 60u, 40u, 30u, 20u}) {
        const std::string text = hall_of_fame_text(many, width);
        EXPECT_EQ(first_line_wider_than(text, width), std::string::npos) << width;
        EXPECT_LE(count_of(text, "\n"), 22u) << width;
        EXPECT_NE(text.find("player19"), std::string::npos) << width;  // the best one
    }
    // Number, player and time fill 26 columns, so at 30 no city column fits, and the row must end
    // right after the time.
    EXPECT_NE(hall_of_fame_text(many, 30).find("\n 1  player19        3019 s\n"),
              std::string::npos);
}

}  // namespace
}  // namespace x7::test
