#include "commands/game_loop.hpp"

#include "commands/turn.hpp"
#include "game/briefing.hpp"
#include "game/mission_end.hpp"
#include "game/world.hpp"

namespace x7 {

void play_game(Console& console, MissionState& s, const MissionReported& reported) {
    load_world(console, s.world);
    // Any key ends the title; only the first mission waits for one.
    if (!console.wait_answer_key()) return;
    for (;;) {
        start_mission(console, s);
        Outcome outcome = Outcome::prompt;
        while (outcome == Outcome::prompt) outcome = command_prompt(console, s);
        if (reported) reported(report_mission(s, outcome));
        if (outcome == Outcome::program_over) return;
        // Y starts the next mission without clearing the screen or waiting for a key.
        if (end_mission(console, s, outcome) != Answer::yes) return;
    }
}

}  // namespace x7
