// The game from the title to the end of the program: missions, turns, endings, again.
#pragma once

#include "console/console.hpp"
#include "game/mission_observer.hpp"
#include "game/mission_report.hpp"
#include "game/mission_state.hpp"

namespace x7 {

// Plays until the program ends; the stack does not grow with turns or missions. Each
// mission that was begun is reported as it ends (before its summary), also one ended by
// the player stopping the game. `observer`, when given, is told every mission's events as
// they happen (it stands in s.observer while the game is played).
void play_game(Console& console, MissionState& s, const MissionReported& reported = {},
               MissionObserver* observer = nullptr);

}  // namespace x7
