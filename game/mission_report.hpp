// What a mission came to, as the record of missions played keeps it: the game reports it
// the moment the mission ends, and whoever keeps the record writes it down.
#pragma once

#include <functional>
#include <string>

#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

struct MissionReport {
    // One of the four endings, or program_over: the game was stopped during the mission
    // (QU and Y, or Ctrl-C), or cut off.
    Outcome ending = Outcome::program_over;
    bool cut_off = false;         // program_over because the input ended or the output failed
    std::string target;           // the primary target's name
    std::string destroyed;        // the name of the city the bomb destroyed, "" for none
    float mission_time = 0;       // s, when the mission ended
    int complexes_destroyed = 0;  // defense complexes hit by Phoenix missiles
};

using MissionReported = std::function<void(const MissionReport&)>;

MissionReport report_mission(const MissionState& s, Outcome ending);

}  // namespace x7
