// The text of the log of missions, one line a mission, six fields separated by tabs, and a
// seventh when the game was recorded beside the log:
//
//   2026-12-24 23:59:01	MOSCOW	landed	4512	MOSCOW	3
//   2026-12-24T22-40-12Z-4711.x7rec
//
// the local date and time the mission ended, the primary target, how it ended (landed,
// crashed, destroyed, fuel, quit, or "cut off": its input ended or its output failed, a
// closed window or a lost connection), the mission time in whole seconds, the city the bomb
// destroyed (empty for none), the number of defense complexes destroyed (at most two
// digits) and the name of the file the mission's game is recorded into, in the log's folder. Pure
// text: the files are keeping/mission_history's, and the page reads the same lines by the same
// rules.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "game/mission_report.hpp"

namespace x7 {

// The log's line for a mission that ended at `when`, with its line end; `recording` names
// the file its game is recorded into, beside the log ("" for none).
std::string history_line(const MissionReport& report, std::time_t when,
                         std::string_view recording = {});

// The name of an ending in the log: any ending without one of its own (a quit) is "quit".
std::string_view ending_name(Outcome ending);

// Where in the log the line of a mission cut off at `cut` begins (its target, "cut off", and
// its time in whole seconds, and the recording `recording` when the line names one), the
// last such line when there are several; nullopt for none. A resumed game that ends that
// mission writes its ending there, in place of the cut-off.
std::optional<std::size_t> find_cut_off_line(std::string_view log, const MissionReport& cut,
                                             std::string_view recording);

// The log with every line of the game recorded as `from` naming `to` in its place: a resumed
// game is kept whole in a new file, which then holds all of its missions, the earlier ones
// too. Lines of other games, and lines that name none, are as they were.
std::string renamed_game(std::string_view log, std::string_view from, std::string_view to);

// A line of the log, its fields as written; nullopt for a line that is not a mission's (a
// field missing or too long, an ending without a name, a time or count that is not digits,
// or a byte outside printable ASCII). A CR before the line end is taken off.
struct HistoryEntry {
    std::string_view when;       // "2026-12-24 23:59:01", local time
    std::string_view target;     // the primary target
    std::string_view ending;     // one of the ending names
    std::string_view seconds;    // the mission time in whole seconds, digits
    std::string_view destroyed;  // the city bombed, empty for none
    std::string_view complexes;  // the complexes destroyed, one or two digits
    std::string_view recording;  // its game's recording in the log's folder, empty for none
};
std::optional<HistoryEntry> read_history_line(std::string_view line);

// The list of missions that `--history` shows, newest last, with the totals, from the text
// of a log in `folder`; lines that are not a mission's are left out and counted. Each game
// recorded beside the log is named above its first mission, so that its maps can be drawn.
// Its rows fit in fewer than `columns` where they can (0: as wide as they come, 77
// columns): on a narrow terminal the columns at the right go first.
std::string list_history(std::string_view log, std::string_view folder = {},
                         std::size_t columns = 0);

}  // namespace x7
