/*
 * Turns the program's arguments into one CommandLine and holds the help and version texts.
 * read_command_line first takes the arguments one by one, with parse_hundredths reading numbers
 * and player_name checking a player's name, and only then judges which options go together, since
 * these may come in any order. A refusal is not printed here: it goes back to the caller as an
 * action and a message that quotes the user's text raw. shown is the other half of that
 * arrangement, escaping such a message before it reaches a terminal. No file is opened or looked
 * for here, so a path is checked only for being non-empty.
 */
#include "program/command_line.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "console/device.hpp"
#include "keeping/players.hpp"

namespace x7 {

// Every line fits 79 columns, so that no terminal of 80 wraps it.
const char* const usage =
    "Usage: x7bomber [OPTION]...\n"
    "Fly the X7 bomber from Thule AFB to a Soviet city through SAMs and MIGs, one\n"
    "typed command at a time. Its manual gives every rule.\n"
    "\n"
    "  --seed S         seed every mission from S, not the time of day: S is\n"
    "                   0 <= S < 86400, at most two decimals; the same S and keys\n"
    "                   give the same game\n"
    "  --record FILE    write the keys and clock readings of the game into FILE, a\n"
    "                   new file, so that --replay can play the game again\n"
    "  --replay FILE    play the game recorded in FILE again: on a terminal at its\n"
    "                   pace, and where the recording ends you play on; Ctrl-C\n"
    "                   hands the game to you at once, and a second Ctrl-C ends it\n"
    "  --speed N        replay N times faster (N above 0, up to 10000)\n"
    "  --watch FILE|DIR\n"
    "                   show the game recorded into FILE as it is played, until it\n"
    "                   ends (Ctrl-C or q stops watching); for a folder DIR of\n"
    "                   recordings, its game in progress, or a choice of them\n"
    "  --record-dir DIR\n"
    "                   record every game into a new file in DIR, named by its UTC\n"
    "                   date and time, in place of the state folder\n"
    "  --no-keep        on a terminal, keep neither this game nor its missions in\n"
    "                   the state folder (~/.local/state/x7bomber)\n"
    "  --resume         replay the newest kept game that did not end, and play on\n"
    "  --history        list the missions played so far, and the totals\n"
    "  --cast FILE      with --replay, write the game to FILE, a new file, as an\n"
    "                   asciicast (version 2) for asciinema, and play nothing\n"
    "  --map FILE       with --replay, draw the map of each mission of the game as\n"
    "                   SVG, and play nothing: the first mission's into FILE, a new\n"
    "                   file, the second's into FILE-2 (game.svg, game-2.svg), ...\n"
    "  --plain          plain lines on a terminal, as on a pipe, with the terminal's\n"
    "                   own line editing: for screen readers and braille displays\n"
    "                   (also when TERM is dumb or unset)\n"
    "\n"
    "For a host serving players over SSH (the host's guide says how):\n"
    "  --host DIR       the lobby of the players in DIR, known by their SSH key\n"
    "  --hall-of-fame   with --host, list the best missions and players, and exit\n"
    "  --web OUT        with --host, write the hall of fame and the recent missions\n"
    "                   as web pages into the folder OUT, and exit\n"
    "  --idle-limit S   end a game or lobby that waits S seconds for a key, as a\n"
    "                   dropped connection does (the host's default: 1800)\n"
    "  --record-cap KIB end a game whose recording grows to KIB kilobytes\n"
    "                   (the host's default: 8192)\n"
    "  --keep-games N   keep the newest N games of each player (default 100)\n"
    "  --games-cap-mib N\n"
    "                   keep the host's games to N MiB in all: at each new game the\n"
    "                   oldest guests' games go first, then the oldest players'\n"
    "                   beyond each player's newest 5 (the host's default: 1024)\n"
    "  --player NAME    with --record-dir, the player's name in the game's file\n"
    "                   name and in its lines of the log of missions\n"
    "  -h, --help       show this text and exit\n"
    "  -V, --version    show the version, the licence and where to report bugs\n";

namespace {

// A build from source may name no maintainer; it then says so rather than give an address.
const std::string version_lines =
    std::string("x7bomber " X7_VERSION
                "\n"
                "Copyright (c) 2026 the x7bomber developers\n"
                "MIT licence: free to use, copy, change and share; see the LICENSE file.\n") +
    (std::string_view(X7_MAINTAINER).empty()
         ? "This build names no address for bug reports: it was built without a\n"
           "maintainer (X7_MAINTAINER).\n"
         : "Report bugs to " X7_MAINTAINER
           ",\n"
           "with the recording of a game that shows them.\n");

}  // namespace

// Points into the buffer of version_lines, so it must stay below it: objects of one source file
// are initialised from top to bottom, and above it the pointer would be taken from a string not
// yet built. The string is const, so its buffer does not move afterwards.
const char* const version_text = version_lines.c_str();

namespace {

// ASCII digits with an optional point and at most two decimals, in hundredths; nullopt when
// malformed or not below `limit` hundredths.
std::optional<std::int64_t> parse_hundredths(std::string_view text, std::int64_t limit) {
    // Whole part and decimals are gathered apart in integers, so no rounding occurs: "12.5" gives
    // 12 and 50, so 1250, and "12.05" gives 1205. A point may stand first or last (".5" is 50,
    // "5." is 500).
    std::int64_t whole = 0;
    std::int64_t hundredths = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (char c : text) {
        // Only the first point is taken here; a second one falls to the next test, where it is no
        // digit and makes the text malformed.
        if (c == '.' && !point) {
            point = true;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        } else if (point) {
            if (++decimals > 2) return std::nullopt;
            // The first decimal counts tens of hundredths and the second counts ones, so "0.5" and
            // "0.50" both give 50.
            hundredths += (c - '0') * (decimals == 1 ? 10 : 1);
            ++digits;
        } else {
            whole = whole * 10 + (c - '0');
            // Stopping as soon as the whole part reaches the limit also keeps the sum from
            // overflowing, however many digits the text has: before each step whole * 100 is below
            // limit.
            if (whole * 100 >= limit) return std::nullopt;
            ++digits;
        }
    }
    // No digits at all means an empty text or a lone point. The limit is tested again because the
    // decimals can reach it: with the limit 1000001 of --speed, "10000" passes as 1000000, but
    // "10000.01" makes 1000001 and is refused.
    if (digits == 0 || whole * 100 + hundredths >= limit) return std::nullopt;
    return whole * 100 + hundredths;
}

// The length of the well-formed UTF-8 character at the start of text; 0 when it is not one.
std::size_t utf8_length(std::string_view text) {
    // The text must not be empty, as its first byte is read without a test. The cast matters where
    // char is signed: a byte such as 0xc3 would otherwise compare as negative.
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte alone tells the length. 0x80 to 0xbf only continue a character, 0xc0 and 0xc1
    // could only begin an overlong form of ASCII, and from 0xf5 on the value would pass U+10FFFF,
    // so all of these give 0.
    const std::size_t length = lead >= 0xf5   ? 0
                               : lead >= 0xf0 ? 4
                               : lead >= 0xe0 ? 3
                               : lead >= 0xc2 ? 2
                                              : 0;
    // A character cut off by the end of the text is refused here, before the loop below would read
    // past that end.
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        // Each following byte must have the form 10xxxxxx.
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

// Copies printable ASCII and accepted UTF-8 characters as they are and writes any other byte as an
// escape, so that text from the user cannot move the cursor or change the terminal's state. A
// newline becomes \x0a, which also keeps a message on one line.
std::string shown(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        // A length of 0 marks a byte to be escaped: a control character, DEL (0x7f), or a byte of
        // 0x80 and above that starts no accepted character.
        std::size_t length = c >= 0x20 && c < 0x7f ? 1 : c >= 0x80 ? utf8_length(text) : 0;
        // U+0080 to U+009F are control characters too, though encoded in two bytes, and some
        // terminals obey them: U+009B opens a control sequence as ESC [ does. Only the first byte
        // is escaped in this round; the second then stands alone, starts no character and is
        // escaped in the next, giving \xc2\x9b.
        if (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0) length = 0;
        if (length > 0) {
            out += text.substr(0, length);
        } else if (c == 0x1b) {
            out += "\\e";
            length = 1;
        } else {
            constexpr char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
            length = 1;
        }
        // The length is at least 1 on each path by now, which is what makes the loop end.
        text.remove_prefix(length);
    }
    return out;
}

// Reads left to right and stops at the first thing that decides the outcome: --help before a bad
// option shows the help, after it the refusal stands. An option given twice keeps its last value.
// The checks of combinations after the loop rely on their order, as some return early and later
// ones build on that.
CommandLine read_command_line(int argc, char** argv) {
    CommandLine line;
    // Returns a copy of the line as filled so far, so a caller must look at the action before it
    // uses the other fields. It also replaces the history action that an earlier --history may
    // have set.
    const auto refuse = [&line](std::string problem) {
        line.action = CommandLine::Action::refuse;
        line.problem = std::move(problem);
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            // The end of the options; the program takes no operands.
            if (i + 1 < argc)
                return refuse("unexpected argument '" + std::string(argv[i + 1]) + "'");
            // Leaves the loop but not the function: the combinations of options before "--" are
            // still checked.
            break;
        }
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::help;
            return line;
        }
        if (arg == "--version" || arg == "-V") {
            line.action = CommandLine::Action::version;
            return line;
        }
        // These are compared as whole arguments, so "--plain=1" does not match and ends below as
        // an unknown option.
        if (arg == "--plain" || arg == "--no-keep" || arg == "--resume" || arg == "--history") {
            if (arg == "--plain") line.plain = true;
            if (arg == "--no-keep") line.keep = false;
            if (arg == "--resume") line.resume = true;
            // Does not return as --help does, because the options that follow may contradict it;
            // the last check of this function decides that.
            if (arg == "--history") line.action = CommandLine::Action::history;
            continue;
        }
        // An empty argument is refused here as well. A negative value such as the -5 of "--seed
        // -5" does not come this way, since the option before it has already consumed it.
        if (!arg.starts_with('-')) {
            return refuse("unexpected argument '" + std::string(arg) +
                          "' (the program takes "
                          "options only)");
        }
        // --NAME VALUE or --NAME=VALUE
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only the first equals sign divides, so "--record=a=b" names the file "a=b". The value
        // may be empty but is then still present, so "--seed=" does not reach for the next
        // argument.
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (arg == "--hall-of-fame") {
            line.hall_of_fame = true;
            continue;
        }
        // An option added to this list needs a branch of its own below: the last branch treats
        // whatever remains as --record or --replay, and a forgotten option would be stored as the
        // replay path.
        constexpr std::string_view valued[] = {
            "--seed",   "--record",     "--replay",     "--speed",      "--record-dir",
            "--cast",   "--map",        "--watch",      "--host",       "--web",
            "--player", "--idle-limit", "--record-cap", "--keep-games", "--games-cap-mib"};
        if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued)) {
            return refuse("unknown option '" + std::string(arg) + "'");
        }
        if (!value) {
            if (i + 1 == argc) return refuse("option '" + std::string(name) + "' needs a value");
            // The next argument is taken whatever it looks like: "--record --plain" records into a
            // file named "--plain", and a "--" here is a value, not the end of the options.
            value = argv[++i];
        }
        if (name == "--seed") {
            line.seed_hundredths = parse_hundredths(*value, hundredths_per_day);
            if (!line.seed_hundredths) {
                return refuse("invalid seed '" + std::string(*value) +
                              "' (a number 0 to 86399.99, at most two decimals)");
            }
        } else if (name == "--speed") {
            // The limit is exclusive, so the 1 added lets 10000 itself pass. Zero is within the
            // parser's range and has to be refused apart.
            const std::optional<std::int64_t> speed = parse_hundredths(*value, 10000L * 100 + 1);
            if (!speed || *speed == 0) {
                return refuse("invalid speed '" + std::string(*value) +
                              "' (a number above 0 up to 10000, at most two decimals)");
            }
            // Hundredths of a factor are per cent, so no conversion is needed: "2.5" is stored as
            // 250.
            line.speed_percent = *speed;
        } else if (name == "--idle-limit" || name == "--record-cap" || name == "--keep-games" ||
                   name == "--games-cap-mib") {
            // Whole numbers in a range a host would set, without sign or fraction; in hundredths
            // they pass a 32-bit long (Windows'), so they are read in 64 bits.
            const long most = name == "--idle-limit" ? 7 * 86400L : 1L << 30;
            // One more than the largest value, in hundredths, so that the largest itself is
            // accepted: 604800 seconds for --idle-limit, which is seven days.
            const std::optional<std::int64_t> n =
                parse_hundredths(*value, (std::int64_t{most} + 1) * 100);
            // The search for a point refuses "5." and "5.0" too, which the parser reads as the
            // whole number 500 hundredths.
            if (!n || *n % 100 != 0 || *n == 0 || value->find('.') != value->npos) {
                return refuse("invalid " + std::string(name.substr(2)) + " '" +
                              std::string(*value) + "' (a whole number 1 to " +
                              std::to_string(most) + ")");
            }
            (name == "--idle-limit"      ? line.idle_seconds
             : name == "--record-cap"    ? line.record_cap_kib
             : name == "--games-cap-mib" ? line.games_cap_mib
                                         : line.keep_games) = static_cast<long>(*n / 100);
        } else if (name == "--player") {
            // player_name folds capitals, so comparing its result with the text refuses "Ace"
            // rather than quietly turning it into "ace". "guest" gives no name at all and is
            // refused too.
            if (!player_name(*value) || *player_name(*value) != *value) {
                return refuse("invalid player name '" + std::string(*value) +
                              "' (2 to 12 lower-case letters and digits, the first a letter)");
            }
            line.player = std::string(*value);
        } else if (value->empty()) {
            // Stands after the numbers and the player's name, which refuse an empty value with
            // messages of their own, and before the paths, so none of the branches below stores an
            // empty one.
            return refuse("option '" + std::string(name) + "' needs a file name");
        } else if (name == "--record-dir") {
            line.record_dir = std::string(*value);
        } else if (name == "--cast") {
            line.cast_path = std::string(*value);
        } else if (name == "--map") {
            line.map_path = std::string(*value);
        } else if (name == "--watch") {
            line.watch_path = std::string(*value);
        } else if (name == "--host") {
            line.host_dir = std::string(*value);
        } else if (name == "--web") {
            line.web_path = std::string(*value);
        } else {
            (name == "--record" ? line.record_path : line.replay_path) = std::string(*value);
        }
    }
    if (line.watch_path) {
        // The options that play or keep a game of its own, which a watcher has not.
        const std::pair<bool, const char*> own_game[] = {
            {line.seed_hundredths.has_value(), "--seed"},
            {line.record_path.has_value(), "--record"},
            {line.replay_path.has_value(), "--replay"},
            {line.speed_percent.has_value(), "--speed"},
            {line.record_dir.has_value(), "--record-dir"},
            {!line.keep, "--no-keep"},
            {line.action == CommandLine::Action::history, "--history"},
        };
        // The first match in the table's order is the one reported, not the first typed: "--watch
        // F --record R --seed 1" complains of --seed.
        for (const auto& [given, option] : own_game) {
            if (given) {
                return refuse("'--watch' takes no '" + std::string(option) +
                              "': it shows a game played elsewhere");
            }
        }
    }
    if (line.host_dir) {
        // The lobby starts each game itself, with the player's own folder.
        const std::pair<bool, const char*> own_choice[] = {
            {line.seed_hundredths.has_value(), "--seed"},
            {line.record_path.has_value(), "--record"},
            {line.replay_path.has_value(), "--replay"},
            {line.watch_path.has_value(), "--watch"},
            {line.record_dir.has_value(), "--record-dir"},
            {line.cast_path.has_value(), "--cast"},
            {line.player.has_value(), "--player"},
            {!line.keep, "--no-keep"},
            {line.resume, "--resume"},
            {line.action == CommandLine::Action::history, "--history"},
        };
        for (const auto& [given, option] : own_choice) {
            if (given) {
                return refuse("'--host' takes no '" + std::string(option) +
                              "': its players choose in the lobby");
            }
        }
        if (line.hall_of_fame && line.web_path) {
            return refuse("'--hall-of-fame' and '--web' exclude each other");
        }
        // A host's line is complete here. The checks below can therefore take it that --host is
        // absent, and --keep-games or --record-cap with --host is not held to their demand for
        // --record-dir.
        return line;
    }
    if (line.games_cap_mib) {
        return refuse(
            "option '--games-cap-mib' keeps the games of a host's folder and needs "
            "'--host'");
    }
    if (line.hall_of_fame || line.web_path) {
        return refuse(std::string("option '") + (line.hall_of_fame ? "--hall-of-fame" : "--web") +
                      "' lists the missions of a host's players and needs '--host'");
    }
    // --idle-limit is left out on purpose of this test, so it is accepted without --record-dir.
    if ((line.player || line.keep_games || line.record_cap_kib) && !line.record_dir) {
        return refuse(std::string("option '") +
                      (line.player       ? "--player"
                       : line.keep_games ? "--keep-games"
                                         : "--record-cap") +
                      "' is for the games of '--record-dir' and needs it");
    }
    if (line.replay_path && line.seed_hundredths) {
        return refuse(
            "'--replay' and '--seed' exclude each other: a recording holds the "
            "clock readings of its game");
    }
    if (line.speed_percent && !line.replay_path) {
        return refuse("option '--speed' sets the pace of '--replay' and needs it");
    }
    if (line.resume && (line.replay_path || line.seed_hundredths)) {
        return refuse(std::string("'--resume' and '") + (line.replay_path ? "--replay" : "--seed") +
                      "' exclude each other: '--resume' replays the kept game");
    }
    if (line.cast_path && !line.replay_path) {
        return refuse("option '--cast' writes the game of '--replay' and needs it");
    }
    // A replay is certain to be present by now, as the check above has refused --cast without one.
    if (line.cast_path && (line.record_path || line.record_dir || line.speed_percent)) {
        return refuse("option '--cast' only writes the cast: it plays nothing to record or pace");
    }
    if (line.map_path && !line.replay_path) {
        return refuse("option '--map' draws the game of '--replay' and needs it");
    }
    if (line.map_path &&
        (line.record_path || line.record_dir || line.speed_percent || line.cast_path)) {
        return refuse(
            "option '--map' only writes the maps: it plays nothing to record, pace or cast");
    }
    // Comes after the loop because --history may stand before or after the options it excludes.
    if (line.action == CommandLine::Action::history &&
        (line.seed_hundredths || line.record_path || line.replay_path || line.resume ||
         !line.keep)) {
        return refuse("option '--history' lists the missions played and plays none");
    }
    return line;
}

}  // namespace x7
