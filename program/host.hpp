// The host's modes, for a host serving its players over SSH (--host DIR): the lobby each
// player meets on connecting, the hall of fame on standard output (--hall-of-fame), and the
// folder of web pages (--web OUT). The player is who the key sshd took says: the file that
// sshd names in SSH_USER_AUTH (ExposeAuthInfo yes); a login without a key is a guest's.
//
// Each game, resume and watch the lobby starts is this program again, as a child on the same
// terminal, with the player's own folder and the host's limits:
//
//   x7bomber --record-dir DIR/players/NAME --player NAME --keep-games N --idle-limit S
//            --record-cap KIB [--resume] [--plain]
//   x7bomber --record-dir DIR/guests --keep-games N --idle-limit S --record-cap KIB [--plain]
//   x7bomber --watch FILE [--plain]
//
// so that a game in the lobby is the very game of --record-dir, and the lobby waits for it
// with its terminal put back.
//
// Before each new mission the lobby keeps the host's games to --games-cap-mib in all
// (prune_host_games): guests' games go first. A resume makes no more to keep: its game's
// old file goes once the new one is made.
#pragma once

#include <cstddef>

namespace x7 {

inline constexpr long host_idle_seconds = 1800;    // the default of --idle-limit
inline constexpr long host_record_cap_kib = 8192;  // the default of --record-cap
inline constexpr long host_games_kept = 100;       // the default of --keep-games
inline constexpr long host_games_cap_mib = 1024;   // the default of --games-cap-mib
// Each player's newest games, which the host's cap never removes (--keep-games may).
inline constexpr std::size_t host_games_spared = 5;

}  // namespace x7
