// The program's command line: the options, read from left to right, and the usage text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace x7 {

extern const char* const usage;         // --help
extern const char* const version_text;  // --version: the version, licence and bug address

struct CommandLine {
    enum class Action { play, history, help, version, refuse };
    Action action = Action::play;
    std::optional<long> seed_hundredths;     // --seed S, in hundredths of a second
    std::optional<std::string> record_path;  // --record FILE
    std::optional<std::string> replay_path;  // --replay FILE
    std::optional<long> speed_percent;       // --speed N, as N times 100
    std::optional<std::string> watch_path;   // --watch FILE|DIR
    bool plain = false;                      // --plain: plain lines on a terminal too
    std::optional<std::string> record_dir;   // --record-dir DIR: every game a new file in DIR
    std::optional<std::string> cast_path;    // --cast FILE: the replay as an asciicast
    std::optional<std::string> map_path;     // --map FILE: the replay's missions as SVG maps
    bool keep = true;                        // false for --no-keep: nothing kept this run
    bool resume = false;                     // --resume: the newest game that did not end
    // A host's: its folder of players and games, the lobby's or the child game's limits.
    std::optional<std::string> host_dir;  // --host DIR: the lobby of a host's players
    bool hall_of_fame = false;            // --hall-of-fame: with --host, the list shown
    std::optional<std::string> web_path;  // --web OUT: with --host, the folder of pages
    std::optional<std::string> player;    // --player NAME: in the game's file and log lines
    std::optional<long> idle_seconds;     // --idle-limit S: the longest wait for a key
    std::optional<long> record_cap_kib;   // --record-cap KIB: the largest recording
    std::optional<long> keep_games;       // --keep-games N: the newest N games kept
    std::optional<long> games_cap_mib;    // --games-cap-mib N: the host's games in all
    std::string problem;                  // what is wrong, when refused
};

// The first option that decides acts (--help, --version or a refused one); a repeated
// option takes its last value. The options that exclude each other are checked once all
// are read.
CommandLine read_command_line(int argc, char** argv);

// The user's text as a message may show it: control characters, DEL, the C1 controls and
// bytes that are not UTF-8 are written as \e or \xNN, so that nothing typed reaches the
// terminal as a command.
std::string shown(std::string_view text);

}  // namespace x7
