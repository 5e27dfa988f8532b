/*
 * Runs the lobby's screens as a small state machine with the console kept apart from it.
 * ask_in_lobby draws what Lobby::text gives, redraws it when fresh facts change it, and returns
 * the line typed. Lobby::enter turns such a line into a change of screen or into a Step for the
 * caller to carry out. Results come back through named, code_made and back, which set the next
 * screen or a note above it.
 */
#include "program/lobby.hpp"

namespace x7 {

namespace {

// Strips spaces only, not tabs, and raises only the ASCII letters a to z, whatever the locale.
std::string trimmed_upper(std::string_view entry) {
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    std::string upper(entry);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The number typed, 1 to `count`, as an index; nullopt for anything else.
std::optional<std::size_t> chosen(std::string_view entry, std::size_t count) {
    // Four digits at most keep the sum at 9999 or below, so it cannot overflow. Leading zeros are
    // accepted: "007" gives index 6 when there are at least 7 games.
    if (entry.empty() || entry.size() > 4) return std::nullopt;
    std::size_t n = 0;
    for (char c : entry) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (n < 1 || n > count) return std::nullopt;
    return n - 1;
}

// Pads but never cuts: a longer text pushes the columns after it to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The screen's lines, each under the line fit rule.
void draw(Console& console, const std::string& text) {
    console.clear_screen();
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        // On a last line without '\n', `end` is npos and the length is huge; substr cuts it to
        // what is left. A text that ends in '\n' leaves the loop by its condition, with no empty
        // line added.
        console.print_text(std::string_view(text).substr(from, end - from), true);
        if (end == std::string::npos) break;
        from = end + 1;
    }
}

}  // namespace

std::optional<std::string> ask_in_lobby(Console& console, const Lobby& lobby, LobbyFacts& facts,
                                        const std::function<LobbyFacts()>& gather,
                                        long refresh_ms) {
    // Declared outside the loops so that a half-typed entry outlives a redraw.
    LineEntry typed;
    std::string shown = lobby.text(facts);
    for (;;) {
        draw(console, shown);
        console.print_text(std::string(lobby.prompt()) + "? ");
        for (;;) {
            const Console::HeldEntry held =
                console.read_held_entry(typed, lobby.refreshes() ? refresh_ms : -1);
            if (held.end == Console::HeldEntry::End::entered) return held.text;
            if (held.end == Console::HeldEntry::End::ended) return std::nullopt;
            // A screen that stayed the same is not drawn again.
            LobbyFacts now = gather();
            std::string text = lobby.text(now);
            if (text == shown) continue;
            // The facts change only together with the screen, so a number typed is looked up in
            // the list that was on show when it was typed.
            facts = std::move(now);
            shown = std::move(text);
            break;
        }
    }
}

// Units change late and fractions are cut off: 119 gives "119 s", 120 "2 min", 7199 "119 min" and
// 7200 "2 h". A negative time counts as 0.
std::string short_duration(long seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds < 120) return std::to_string(seconds) + " s";
    if (seconds < 7200) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds / 3600) + " h";
}

// Tests the form only, four letters or digits on each side of a dash, in either case and with
// spaces around: " ab12-cd34" passes. The length is checked first, which makes code[4] valid. The
// dash keeps codes apart from names, which have letters and digits only.
bool Lobby::looks_like_code(std::string_view entry) {
    const std::string code = trimmed_upper(entry);
    if (code.size() != 9 || code[4] != '-') return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const bool alnum = (code[i] >= 'A' && code[i] <= 'Z') || (code[i] >= '0' && code[i] <= '9');
        if (i != 4 && !alnum) return false;
    }
    return true;
}

// Depends on nothing but the facts and the lobby's state, since ask_in_lobby compares two results
// to decide on a redraw. The ages are part of the text, so a screen can change merely because time
// passes.
std::string Lobby::text(const LobbyFacts& facts) const {
    std::string text = "\n";
    if (!note_.empty()) text += note_ + "\n\n";
    switch (screen_) {
        case Screen::naming:
            text +=
                "Welcome, pilot. This key has no name yet.\n"
                "A name is 2 to 12 letters and digits, the\n"
                "first a letter; it is yours for good.\n"
                "Have a name already? Type the code that\n"
                "K gives in a session of it.\n"
                "Enter alone flies as a guest this time.\n";
            break;
        case Screen::menu:
            text += "X-7 BOMBER  " +
                    (facts.player.empty() ? std::string("guest") : "pilot " + facts.player) +
                    "\n\n";
            if (facts.resumable_age) {
                text += "  R  Resume your game, cut off " + short_duration(*facts.resumable_age) +
                        " ago\n";
            }
            text += "  N  New mission\n";
            text += "  W  Watch a game in progress (" + std::to_string(facts.games.size()) + ")\n";
            if (!facts.player.empty()) text += "  M  Your missions\n";
            text += "  H  Hall of fame\n";
            if (!facts.player.empty()) text += "  K  A code to add another key\n";
            text += "  Q  Quit\n";
            break;
        case Screen::watching:
            if (facts.games.empty()) {
                text += "No game is in progress.\n";
                break;
            }
            text += "Games in progress, the latest first:\n";
            text += "     PLAYER        PLAYED   LAST KEY  SIZE\n";
            for (std::size_t i = 0; i < facts.games.size(); ++i) {
                const GameInProgress& g = facts.games[i];
                const std::string number = std::to_string(i + 1);
                // Right-aligns the number in 3 places, so 7 becomes "  7". The widths here, 12, 7
                // and 8 with two spaces between, must match the heading above.
                text += std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number +
                        "  " + padded(g.player, 12) + "  " +
                        padded(short_duration(g.seconds_played), 7) + "  " +
                        padded(short_duration(g.seconds_since_key), 8) + "  " +
                        (g.columns > 0 ? std::to_string(g.columns) + "x" + std::to_string(g.rows)
                                       : std::string("-")) +
                        "\n";
            }
            break;
        case Screen::reading: text += facts.reading; break;
        case Screen::code:
            text +=
                "Log in with your other key within 10\n"
                "minutes and type this code when asked\n"
                "for a name:\n\n    " +
                code_ + "\n\nIt works once. Anyone who has it can add\na key to your name.\n";
            break;
    }
    return text + "\n";
}

std::string_view Lobby::prompt() const {
    switch (screen_) {
        case Screen::naming: return "Your name";
        case Screen::menu: return "Your choice";
        case Screen::watching: return "Watch which (Enter: back)";
        case Screen::reading:
        case Screen::code: break;
    }
    return "Enter: back";
}

Lobby::Step Lobby::enter(std::string_view entry, const LobbyFacts& facts) {
    // A note lasts until the next entry. It has to be cleared first, because the code below may
    // set a new one.
    note_.clear();
    const std::string typed = trimmed_upper(entry);
    Step step;
    switch (screen_) {
        case Screen::naming:
            if (typed.empty()) {
                named(Naming::guest);
            } else {
                step.what = looks_like_code(typed) ? Step::Do::redeem_code : Step::Do::take_name;
                // A code is passed on trimmed and in capitals, a name exactly as typed.
                step.entry = looks_like_code(typed) ? typed : std::string(entry);
            }
            return step;
        // The menu's letters are handled after the switch; the other screens return from within
        // it.
        case Screen::menu: break;
        case Screen::watching:
            if (typed.empty()) {
                // Enter alone goes back. An entry that is no number in the list leaves the screen
                // as it is and asks nothing of the caller.
                screen_ = Screen::menu;
            } else if (const std::optional<std::size_t> game = chosen(typed, facts.games.size())) {
                step.what = Step::Do::watch;
                step.game = *game;
            }
            return step;
        case Screen::reading:
        case Screen::code:
            screen_ = Screen::menu;
            // The code is forgotten once its screen is left.
            code_.clear();
            return step;
    }
    const bool player = !facts.player.empty();
    // R, M and K are taken only under the conditions that make text show them. A guest who types M
    // gets the note below, as for an unknown letter; Enter alone does nothing.
    if (typed == "R" && facts.resumable_age) {
        step.what = Step::Do::resume;
    } else if (typed == "N") {
        step.what = Step::Do::play;
    } else if (typed == "W") {
        screen_ = Screen::watching;
    } else if ((typed == "M" && player) || typed == "H") {
        screen_ = Screen::reading;
        reading_ = typed == "M" ? Reading::missions : Reading::hall_of_fame;
    } else if (typed == "K" && player) {
        // The screen stays on the menu until code_made is called with the code.
        step.what = Step::Do::make_code;
    } else if (typed == "Q") {
        step.what = Step::Do::leave;
    } else if (!typed.empty()) {
        note_ = "Type one of the letters, then Enter.";
    }
    return step;
}

// Only a name kept or a guest's choice leads to the menu. The other outcomes set a note and leave
// the screen alone, so a pilot at the naming screen can try again.
void Lobby::named(Naming outcome) {
    switch (outcome) {
        case Naming::named:
        case Naming::guest: screen_ = Screen::menu; return;
        case Naming::name_in_use: note_ = "That name is taken: choose another."; return;
        case Naming::not_a_name: note_ = "A name is 2 to 12 letters and digits."; return;
        case Naming::code_refused: note_ = "That code is not one in use."; return;
        case Naming::failed: note_ = "The name could not be kept. Try again later."; return;
    }
}

void Lobby::code_made(std::string code) {
    code_ = std::move(code);
    screen_ = Screen::code;
}

void Lobby::back(std::string note) {
    screen_ = Screen::menu;
    note_ = std::move(note);
}

}  // namespace x7
