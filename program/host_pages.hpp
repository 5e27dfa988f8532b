// The host's web pages (--host DIR --web OUT): a folder that any static server can serve
// beside sshd, written whole under a new name and then put in OUT's place at once, so that
// a reader never sees half of it and two runs from cron at once leave one whole folder:
//
//   OUT/index.html          the hall of fame and the recent missions, each with a link
//                           that replays its game in the web edition
//   OUT/x7bomber.html       the web edition, copied from DIR/x7bomber.html when the host
//                           put one there
//   OUT/games/NAME.x7rec    the recordings of the missions listed, to download or to open
//                           in the web edition (Open recording...)
//   OUT/maps/NAME-N.svg     the map of the game's mission N, for each mission listed that
//                           ended (one cut off, which its player may take up again, has none)
//
// A replay link is the web edition's own: x7bomber.html#game= and the recording as a raw
// deflate stream (stored blocks: no compression) in base64url, which the page unpacks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keeping/hall_of_fame.hpp"

namespace x7 {

// The web edition's link that replays `recording`.
std::string replay_link(std::string_view recording);

inline constexpr std::size_t linked_recording_most = 65536;  // larger ones: download only
inline constexpr std::size_t recent_missions_shown = 30;

// A mission listed on the page, and the file of its game beside it (empty for none: a game
// pruned since).
struct ListedMission {
    FlownMission mission;
    std::string game;  // the name in OUT/games
    std::string link;  // its replay link; empty when the game is too large for one
    std::string map;   // the name of its map in OUT/maps; empty for none
};

// The page: the best missions and the players' records by the hall of fame's rule, then the
// recent missions, newest first. Every text in it is escaped.
std::string host_page(const std::vector<ListedMission>& missions);

// Writes the folder OUT from the host's folder DIR; the problem as a message, empty when
// it was written.
std::string write_host_pages(const std::string& dir, const std::string& out);

}  // namespace x7
