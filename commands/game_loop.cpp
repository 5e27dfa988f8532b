#include "commands/game_loop.hpp"

#include "commands/turn.hpp"
#include "game/briefing.hpp"
#include "game/mission_end.hpp"
#include "game/world.hpp"

namespace x7 {

namespace {

// The threats still flying, then the ending itself.
void tell_mission_ended(MissionState& s, Outcome outcome) {
    for (int i = 1; i <= threat_slot_count; ++i) {
        if (s.threats[i].in_flight()) s.observer->threat_ended(s, i, ThreatFate::in_flight);
    }
    s.observer->mission_ended(s, outcome);
}

void play_missions(Console& console, MissionState& s, const MissionReported& reported) {
    load_world(console, s.world);
    // Any key ends the title; only the first mission waits for one.
    if (!console.wait_answer_key()) return;
    for (;;) {
        start_mission(console, s);
        if (s.observer) s.observer->mission_started(s);
        Outcome outcome = Outcome::prompt;
        while (outcome == Outcome::prompt) outcome = command_prompt(console, s);
        if (s.observer) tell_mission_ended(s, outcome);
        if (reported) {
            MissionReport report = report_mission(s, outcome);
            report.cut_off = outcome == Outcome::program_over && console.cut_off();
            reported(report);
        }
        if (outcome == Outcome::program_over) return;
        // Y starts the next mission without clearing the screen or waiting for a key.
        if (end_mission(console, s, outcome) != Answer::yes) return;
    }
}

}  // namespace

void play_game(Console& console, MissionState& s, const MissionReported& reported,
               MissionObserver* observer) {
    s.observer = observer;
    play_missions(console, s, reported);
    s.observer = nullptr;
}

}  // namespace x7
