// The end of a mission: the lines of its ending, the summary, and the question to go again.
#pragma once

#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// Prints the lines of `ending` (one of the four mission endings) and the mission summary,
// and asks "GO AGAIN (Y/N)": yes for an entry of Y or y alone.
Answer end_mission(Console& console, MissionState& s, Outcome ending);

// The summary alone, from "MISSION SUMMARY:" to the answer of the replay question.
Answer mission_summary(Console& console, const World& world, const Bomber& bomber,
                       const Mission& mission);

}  // namespace x7
