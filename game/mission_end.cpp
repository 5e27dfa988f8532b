/*
 * Prints how a mission ended, sums it up from the mission record and asks whether to play again.
 * The ending is handled first because a crash or a loss sets the crew's fate, which the summary
 * then reads. The answer to the replay question passes back through both functions to the caller.
 */
#include "game/mission_end.hpp"

#include <cassert>

#include "console/text_ops.hpp"
#include "game/geometry.hpp"
#include "game/rules.hpp"

namespace x7 {

namespace {

// Overwrites an earlier `exposed`, so the summary reports the crew as dead and not also as doomed
// by radiation.
void crash_bomber(Console& console, Bomber& bomber) {
    console.print_line("X7 CRASHES IN TO  HILLSIDE.");
    bomber.crew_fate = CrewFate::dead;
}

void lose_bomber(Console& console, Bomber& bomber) {
    console.print_line("X7 DESTROYED.");
    bomber.crew_fate = CrewFate::dead;
}

// The landing changes nothing else: the crew keeps what the airbursts gave it, and the
// tanks are not topped up.
void return_to_base(Console& console, const World& world, const Bomber& bomber) {
    // Fuel is kept as km of range, so the two compare directly. Equality counts as short: 6000 km
    // from home with 6000 left still calls the tanker.
    if (compute_site_range(bomber, world.sites[0]) >= bomber.fuel) {
        console.print_line("X7 REFUELS FROM TANKER AIRCRAFT.");
        console.pause_briefly(rules::short_pause);
    }
    console.print_line("X7 LANDS AT THULE AFB.");
    console.print_line("MISSION COMPLETE.");
}

}  // namespace

Answer end_mission(Console& console, MissionState& s, Outcome ending) {
    assert(ending != Outcome::prompt && ending != Outcome::program_over);
    switch (ending) {
        case Outcome::out_of_fuel:
            console.print_line("X7 RUNS OUT OF FUEL.");
            crash_bomber(console, s.bomber);
            break;
        case Outcome::crashed: crash_bomber(console, s.bomber); break;
        case Outcome::destroyed: lose_bomber(console, s.bomber); break;
        case Outcome::returned_home: return_to_base(console, s.world, s.bomber); break;
        case Outcome::prompt:
        // With asserts compiled out, these values print nothing and give the same answer as a
        // program that must end.
        case Outcome::program_over: return Answer::none;  // no mission ending
    }
    return mission_summary(console, s.world, s.bomber, s.mission);
}

Answer mission_summary(Console& console, const World& world, const Bomber& bomber,
                       const Mission& mission) {
    assert(mission.destroyed_target >= 0 && mission.destroyed_target <= target_count);
    console.print_line("MISSION SUMMARY:");
    if (mission.destroyed_target != 0) {
        // Both fields are site indexes: with primary target 3, a destroyed 3 prints PRIMARY and a
        // destroyed 7 prints SECONDARY.
        console.print_text(mission.destroyed_target == mission.primary_target ? "PRIMARY"
                                                                              : "SECONDARY");
        console.print_text(" TARGET, ");
        console.print_text(world.sites[mission.destroyed_target].name);
        console.print_line(" DESTROYED.");
    }
    console.print_line("DEFENSE COMPLEXES DESTROYED:");
    bool listed = false;
    // Starts at index 11, past the home base and the cities.
    for (int i = target_count + 1; i <= site_count; ++i) {
        if (mission.site_status[i] != SiteStatus::destroyed) continue;
        console.tab_to(4);
        console.print_line(world.sites[i].name);
        listed = true;
    }
    if (!listed) {
        console.tab_to(4);
        console.print_line("NONE");
    }
    if (bomber.crew_fate == CrewFate::exposed)
        console.print_line("CREW WILL DIE FROM RADIATION EXPOSURE.");
    if (bomber.crew_fate == CrewFate::dead) console.print_line("CREW DEAD.");
    const std::optional<std::string> answer = console.prompt_line("GO AGAIN (Y/N)");
    if (!answer) return Answer::none;
    // The whole entry must match: "yes" becomes "YES" and counts as no, as does an empty entry.
    return to_upper(*answer) == "Y" ? Answer::yes : Answer::no;
}

}  // namespace x7
