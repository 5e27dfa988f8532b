// The hall of fame of a host: the best missions of all its players and each player's
// record, from their logs of missions. A mission ranks when its bomb destroyed a city and
// the X7 landed; among those, the primary target comes before another city, then more
// defense complexes destroyed, then the shorter mission time, then the earlier mission.
// Players rank by such missions flown, then by their best mission's place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace x7 {

struct FlownMission {
    std::string player;
    std::string when;       // "2026-12-24 23:59:01", when it ended
    std::string target;     // the primary target
    std::string ending;     // landed, crashed, destroyed, fuel or quit
    double seconds = 0;     // the mission time
    std::string destroyed;  // the city the bomb destroyed; empty for none
    int complexes = 0;      // defense complexes destroyed
    std::string recording;  // its game's file in the player's folder; empty for none
};

// True when the mission has a place among the best: a city destroyed, and landed.
bool ranks(const FlownMission& mission);

// The missions that rank, best first.
std::vector<FlownMission> best_missions(const std::vector<FlownMission>& missions);

struct PlayerRecord {
    std::string player;
    std::size_t missions = 0;  // flown in all
    std::size_t ranked = 0;    // of them, a city destroyed and landed
    std::size_t best = 0;      // the place of their best mission among best_missions, from 1;
                               // 0 for none
};

// Every player who flew a mission, the best first.
std::vector<PlayerRecord> player_records(const std::vector<FlownMission>& missions);

inline constexpr std::size_t hall_missions_shown = 10;
inline constexpr std::size_t hall_players_shown = 7;

// The hall of fame as lines of text (each with its line end) no wider than `width`
// columns (20 and up; 80 shows every column), in at most 22 lines.
std::string hall_of_fame_text(const std::vector<FlownMission>& missions, std::size_t width);

}  // namespace x7
