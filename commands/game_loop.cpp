#include "commands/game_loop.hpp"

#include "commands/turn.hpp"
#include "game/briefing.hpp"
#include "game/mission_end.hpp"
#include "game/world.hpp"

namespace x7 {

void play_game(Console& console, MissionState& s, const MissionReported& reported) {
    load_world(console, s.world);
    for (;;) {
        if (!start_mission(console, s)) return;
        Outcome outcome = Outcome::prompt;
        while (outcome == Outcome::prompt) outcome = command_prompt(console, s);
        if (reported) reported(report_mission(s, outcome));
        if (outcome == Outcome::program_over) return;
        // Y starts the next mission without clearing the screen or waiting for a key.
        if (!end_mission(console, s, outcome)) return;
    }
}

}  // namespace x7
