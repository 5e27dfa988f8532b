// The lobby of a host: what a player meets on connecting, before and between games. It is
// a small machine over entries (a letter or a number, and Enter), with no I/O of its own:
// the host's mode shows its text, reads an entry at its prompt, hands the entry in and does
// what comes back. Nothing is shown that the player did not type but the lobby's own
// lines, and from every screen one Enter goes back to the menu.
//
//   naming     a key without a name: a name, the code from a session of the player's other
//              key (XXXX-XXXX), or Enter to fly as a guest this time
//   menu       R resume your own game that was cut off (first, when there is one),
//              N new mission, W watch, M your missions, H hall of fame,
//              K a code for another key (not for guests), Q quit
//   watching   the games in progress, by number; Enter goes back, anything else lists
//              them again; drawn again every few seconds while the player types nothing,
//              with what was typed kept
//   reading    your missions, or the hall of fame: Enter goes back
//   code       the code for another key, shown once: Enter goes back
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace x7 {

struct GameInProgress {
    std::string player;          // the name, or "guest"
    long seconds_played = 0;     // since its first key
    long seconds_since_key = 0;  // since its last key
    int columns = 0, rows = 0;   // its player's terminal; 0 when not known
    std::string path;            // its recording, to watch
};

// What the lobby shows, gathered by the host's mode each time a screen is drawn.
struct LobbyFacts {
    std::string player;                 // the player's name; empty for a guest
    std::optional<long> resumable_age;  // seconds since the player's cut-off game stopped
    std::vector<GameInProgress> games;  // the games in progress, the latest first
    std::string reading;                // the text of the reading screen, when it is shown
};

class Lobby {
public:
    enum class Screen { naming, menu, watching, reading, code };
    enum class Reading { missions, hall_of_fame };

    // What the host's mode does next; `show` is only to draw the screen again.
    struct Step {
        enum class Do {
            show,
            take_name,    // the entry as a name for the key: then named()
            redeem_code,  // the entry as a code for the key: then named()
            play,         // a new game
            resume,       // the player's own game that was cut off
            watch,        // facts.games[game]
            make_code,    // a code for another key: then code_made()
            leave
        };
        Do what = Do::show;
        std::size_t game = 0;
        std::string entry;  // for take_name and redeem_code
    };

    // `named` is false for a key without a name yet, true for a player (or a guest)
    // straight to the menu.
    explicit Lobby(bool named) : screen_(named ? Screen::menu : Screen::naming) {}

    Screen screen() const { return screen_; }
    // True for a screen whose facts change while it is shown (the games in progress): it is
    // drawn again while the player types nothing.
    bool refreshes() const { return screen_ == Screen::watching; }
    // What the reading screen shows: facts.reading is to hold its text.
    Reading reading() const { return reading_; }

    // The screen's lines (each with its line end), then the prompt to ask with.
    std::string text(const LobbyFacts& facts) const;
    std::string_view prompt() const;

    Step enter(std::string_view entry, const LobbyFacts& facts);

    enum class Naming { named, guest, name_in_use, not_a_name, code_refused, failed };
    // The outcome of take_name or redeem_code; a name or a good code goes to the menu.
    void named(Naming outcome);
    // The code to show on the code screen.
    void code_made(std::string code);
    // Back at the menu after a game, a watch or a failure, with a line to say why, if any.
    void back(std::string note = {});

    // True for an entry shaped as a code: 4 letters or digits, a dash, 4 more.
    static bool looks_like_code(std::string_view entry);

private:
    Screen screen_;
    Reading reading_ = Reading::missions;
    std::string note_;  // said once, above the next screen
    std::string code_;
};

// How long a screen that refreshes waits for a key before its facts are gathered again.
inline constexpr long lobby_refresh_ms = 3000;

// Draws the lobby's screen from `facts` and reads one entry at its prompt. While the screen
// refreshes and no key comes for `refresh_ms`, the facts are gathered again, and a screen
// that changed is drawn anew with the entry as typed so far: `facts` is then what the
// screen shows, for the entry to be judged by. nullopt once the console must end.
std::optional<std::string> ask_in_lobby(Console& console, const Lobby& lobby, LobbyFacts& facts,
                                        const std::function<LobbyFacts()>& gather,
                                        long refresh_ms = lobby_refresh_ms);

// "35 s", "12 min", "3 h": a time in a few characters.
std::string short_duration(long seconds);

}  // namespace x7
