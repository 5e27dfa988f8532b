// The lobby's machine: what each entry does on each screen, the one Enter back from every
// screen, what a guest is not offered, and the lines it shows.
#include "program/lobby.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/forwarding_device.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"

namespace x7::test {
namespace {

using Do = Lobby::Step::Do;
using Screen = Lobby::Screen;

LobbyFacts pilot(std::string name = "ace") {
    LobbyFacts facts;
    facts.player = std::move(name);
    facts.games = {{"bob", 600, 4, 80, 24, "b.x7rec"},
                   {"guest", 30, 130, 0, 0, "g.x7rec"},
                   {"cy", 7300, 1, 120, 40, "c.x7rec"}};
    return facts;
}

struct Entered {
    Do what;
    Screen then;
};

// Entries typed in turn from the menu, and what each gave.
std::vector<Entered> typed(Lobby& lobby, const LobbyFacts& facts,
                           const std::vector<std::string>& entries) {
    std::vector<Entered> seen;
    for (const std::string& entry : entries) {
        const Lobby::Step step = lobby.enter(entry, facts);
        seen.push_back({step.what, lobby.screen()});
    }
    return seen;
}

bool operator==(const Entered& a, const Entered& b) { return a.what == b.what && a.then == b.then; }

TEST(Lobby, EveryScreenGoesBackWithOneEnter) {
    LobbyFacts facts = pilot();
    facts.resumable_age = 90;
    const struct {
        const char* choice;
        Screen opens;
    } screens[] = {{"w", Screen::watching}, {"M", Screen::reading}, {"h", Screen::reading}};
    for (const auto& [choice, opens] : screens) {
        Lobby lobby(true);
        EXPECT_EQ(typed(lobby, facts, {choice, ""}),
                  (std::vector<Entered>{{Do::show, opens}, {Do::show, Screen::menu}}))
            << choice;
    }
    Lobby lobby(true);
    EXPECT_EQ(lobby.enter("k", facts).what, Do::make_code);
    lobby.code_made("7KQ2-MX4P");
    EXPECT_EQ(lobby.screen(), Screen::code);
    EXPECT_EQ(typed(lobby, facts, {""}), (std::vector<Entered>{{Do::show, Screen::menu}}));
    // The choices that leave the lobby for a while come back to it by back().
    for (const char* choice : {"r", "N", " q "}) {
        EXPECT_EQ(lobby.enter(choice, facts).what, choice[0] == 'r'   ? Do::resume
                                                   : choice[0] == 'N' ? Do::play
                                                                      : Do::leave);
        EXPECT_EQ(lobby.screen(), Screen::menu);
    }
}

TEST(Lobby, OnlyWhatIsOfferedIsTaken) {
    LobbyFacts guest = pilot("");
    Lobby lobby(true);
    // No cut-off game to resume; a guest keeps no missions and adds no key.
    EXPECT_EQ(typed(lobby, guest, {"r", "m", "k", "x", "resume", "", "H"}),
              (std::vector<Entered>{{Do::show, Screen::menu},
                                    {Do::show, Screen::menu},
                                    {Do::show, Screen::menu},
                                    {Do::show, Screen::menu},
                                    {Do::show, Screen::menu},
                                    {Do::show, Screen::menu},
                                    {Do::show, Screen::reading}}));
    EXPECT_EQ(lobby.reading(), Lobby::Reading::hall_of_fame);
}

TEST(Lobby, AGameToWatchIsChosenByItsNumber) {
    const LobbyFacts facts = pilot();
    const struct {
        const char* entry;
        Do what;
        std::size_t game;
    } cases[] = {{"1", Do::watch, 0}, {"3", Do::watch, 2},  {" 2 ", Do::watch, 1},
                 {"0", Do::show, 0},  {"4", Do::show, 0},   {"-1", Do::show, 0},
                 {"1.", Do::show, 0}, {"bob", Do::show, 0}, {"99999999999999999999", Do::show, 0}};
    for (const auto& [entry, what, game] : cases) {
        Lobby lobby(true);
        lobby.enter("W", facts);
        const Lobby::Step step = lobby.enter(entry, facts);
        EXPECT_EQ(step.what, what) << entry;
        EXPECT_EQ(step.game, game) << entry;
        // A number that is no game lists them again, refreshed.
        EXPECT_EQ(lobby.screen(), Screen::watching) << entry;
    }
}

TEST(Lobby, ANewKeyIsAskedForANameOrACode) {
    const LobbyFacts facts = pilot("");
    Lobby lobby(false);
    EXPECT_EQ(lobby.screen(), Screen::naming);
    Lobby::Step step = lobby.enter("Ace", facts);
    EXPECT_EQ(step.what, Do::take_name);
    EXPECT_EQ(step.entry, "Ace");
    lobby.named(Lobby::Naming::name_in_use);
    EXPECT_EQ(lobby.screen(), Screen::naming);
    EXPECT_NE(lobby.text(facts).find("That name is taken"), std::string::npos);
    step = lobby.enter("7kq2-mx4p", facts);
    EXPECT_EQ(step.what, Do::redeem_code);
    EXPECT_EQ(step.entry, "7KQ2-MX4P");
    EXPECT_EQ(lobby.text(facts).find("That name is taken"), std::string::npos);  // said once
    lobby.named(Lobby::Naming::named);
    EXPECT_EQ(lobby.screen(), Screen::menu);

    Lobby guest(false);
    EXPECT_EQ(guest.enter("", facts).what, Do::show);
    EXPECT_EQ(guest.screen(), Screen::menu);

    for (const char* code : {"ABCD-EFGH", " abcd-1234 "}) EXPECT_TRUE(Lobby::looks_like_code(code));
    for (const char* other : {"ABCDEFGH", "ABCD-EFG", "ABC-DEFGH", "ABCD_EFGH", "AB.D-EFGH"}) {
        EXPECT_FALSE(Lobby::looks_like_code(other)) << other;
    }
}

TEST(Lobby, TheMenuAndTheWatchList) {
    LobbyFacts facts = pilot();
    facts.resumable_age = 300;
    Lobby lobby(true);
    EXPECT_EQ(lobby.text(facts),
              "\n"
              "X-7 BOMBER  pilot ace\n"
              "\n"
              "  R  Resume your game, cut off 5 min ago\n"
              "  N  New mission\n"
              "  W  Watch a game in progress (3)\n"
              "  M  Your missions\n"
              "  H  Hall of fame\n"
              "  K  A code to add another key\n"
              "  Q  Quit\n"
              "\n");
    EXPECT_EQ(lobby.prompt(), "Your choice");
    lobby.enter("w", facts);
    EXPECT_EQ(lobby.text(facts),
              "\n"
              "Games in progress, the latest first:\n"
              "     PLAYER        PLAYED   LAST KEY  SIZE\n"
              "  1  bob           10 min   4 s       80x24\n"
              "  2  guest         30 s     2 min     -\n"
              "  3  cy            2 h      1 s       120x40\n"
              "\n");
    facts.games.clear();
    EXPECT_EQ(lobby.text(facts), "\nNo game is in progress.\n\n");

    LobbyFacts guest = pilot("");
    Lobby as_guest(true);
    EXPECT_EQ(as_guest.text(guest),
              "\n"
              "X-7 BOMBER  guest\n"
              "\n"
              "  N  New mission\n"
              "  W  Watch a game in progress (3)\n"
              "  H  Hall of fame\n"
              "  Q  Quit\n"
              "\n");
}

// Every screen's lines fit a terminal half as wide as the game's.
TEST(Lobby, ScreensFitANarrowTerminal) {
    LobbyFacts facts = pilot("abcdefghijkl");
    facts.resumable_age = 100000;
    Lobby naming(false);
    naming.named(Lobby::Naming::not_a_name);
    std::vector<std::string> texts = {naming.text(facts)};
    Lobby lobby(true);
    texts.push_back(lobby.text(facts));
    lobby.enter("w", facts);
    texts.push_back(lobby.text(facts));
    lobby.enter("", facts);
    lobby.code_made("7KQ2-MX4P");
    texts.push_back(lobby.text(facts));
    for (const std::string& text : texts) {
        EXPECT_EQ(first_line_wider_than(text, 44), std::string::npos) << text;
    }
}

// The test device's keys, with a silence before each key whose number (from 0) is listed: a
// timed wait there finds no key, as a player who types nothing for a while.
class QuietDevice final : public ForwardingDevice {
public:
    QuietDevice(Device& inner, std::vector<int> quiet_before)
        : ForwardingDevice(inner), quiet_(std::move(quiet_before)) {}
    KeyPoll wait_key_for(long milliseconds) override {
        waits.push_back(milliseconds);
        if (!quiet_.empty() && quiet_.front() == keys_) {
            quiet_.erase(quiet_.begin());
            return {};
        }
        const KeyPoll key = inner_.wait_key_for(milliseconds);
        keys_ += key.status == KeyPoll::Status::key;
        return key;
    }
    std::vector<long> waits;  // the timed waits asked for

private:
    std::vector<int> quiet_;
    int keys_ = 0;
};

// The watch list is drawn again while the player types nothing: a game begun meanwhile is
// listed, and chosen by the number on the screen; what was typed stays, edited on where it
// stood, and only what the player typed is written after the prompt.
TEST(Lobby, TheWatchListIsDrawnAgainWithTheEntryKept) {
    LobbyFacts none = pilot();
    none.games.clear();
    Lobby lobby(true);
    lobby.enter("w", none);
    LobbyFacts later = pilot();
    later.games.resize(1);
    const std::string before = lobby.text(none), after = lobby.text(later);
    // "1", Left, a silence, insert mode, "2", Enter: a silence also before the first key.
    TestDevice screen("1\x1b[D\x1b[2~2\r");
    QuietDevice quiet(screen, {0, 2});
    Console console(quiet);
    int gathered = 0;
    LobbyFacts facts = none;
    const std::optional<std::string> entry = ask_in_lobby(console, lobby, facts, [&] {
        ++gathered;
        return later;
    });
    EXPECT_EQ(entry, "21");
    EXPECT_EQ(gathered, 2);
    EXPECT_EQ(facts.games.size(), 1u);
    EXPECT_EQ(facts.games.front().path, "b.x7rec");
    // Drawn twice: the second silence found the same screen, which stays.
    EXPECT_EQ(screen.clears(), 2);
    EXPECT_EQ(screen.transcript(),
              before + "Watch which (Enter: back)? " + after + "Watch which (Enter: back)? 21\n");
    EXPECT_EQ(screen.entry_echoes(),
              (std::vector<std::string>{"|0", "|0", "1|1", "1|0", "1|0", "1|0", "21|1"}));
    EXPECT_EQ(quiet.waits, std::vector<long>(quiet.waits.size(), lobby_refresh_ms));
}

// The other screens wait for the player without a limit, and gather nothing meanwhile.
TEST(Lobby, OnlyTheWatchListRefreshes) {
    const LobbyFacts facts = pilot();
    Lobby lobby(true);
    EXPECT_FALSE(lobby.refreshes());
    lobby.enter("w", facts);
    EXPECT_TRUE(lobby.refreshes());
    lobby.enter("", facts);
    lobby.enter("h", facts);
    EXPECT_FALSE(lobby.refreshes());
    lobby.enter("", facts);

    TestDevice screen("n\r");
    QuietDevice quiet(screen, {0});
    Console console(quiet);
    LobbyFacts shown = facts;
    int gathered = 0;
    EXPECT_EQ(ask_in_lobby(console, lobby, shown,
                           [&] {
                               ++gathered;
                               return facts;
                           }),
              "n");
    EXPECT_EQ(gathered, 0);
    EXPECT_EQ(quiet.waits, std::vector<long>{});

    // The input's end, while the list waits: nothing more.
    lobby.enter("w", facts);
    TestDevice ended("");
    QuietDevice silent(ended, {0});
    Console at_end(silent);
    EXPECT_EQ(ask_in_lobby(at_end, lobby, shown, [&] { return facts; }), std::nullopt);
}

}  // namespace
}  // namespace x7::test
