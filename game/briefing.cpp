/*
 * Sets up a new mission and prints its opening orders. start_mission fills the fixed starting
 * values, seeds the generator from the clock, draws the random part of the state, and then prints
 * the briefing from what was drawn. The draws share the console's one random sequence, so their
 * order decides which mission a given clock reading produces. The printing changes nothing in the
 * mission or the world.
 */
#include "game/briefing.hpp"

#include <cassert>

#include "console/arith.hpp"
#include "console/text_ops.hpp"
#include "game/escape_line.hpp"
#include "game/rules.hpp"

namespace x7 {

namespace {

// A whole number drawn from 0 up to just below `range`.
int draw_below(Console& console, int range) {
    // The product is floored, not rounded: a unit draw of 0.5 with a range of 26 gives 13.
    return static_cast<int>(floor_int(Ext(console.random_unit()) * range));
}

void set_mission_fields(MissionState& s) {
    s.bomber.max_altitude = rules::max_altitude;
    s.bomber.climb_rate = rules::start_climb_rate;
    s.bomber.turn_rate = rules::turn_rate;
    s.bomber.speed = rules::start_speed;
    s.bomber.phoenix_left = rules::start_phoenix;
    s.bomber.bomb_state = BombState::not_armed;
    s.mission.time = 0;
    s.mission.command_end_time = 0;
    s.bomber.ecm_factor = rules::start_ecm;
}

// Every draw in this order: position, altitude, course, target, the five letters.
void draw_random_start(Console& console, MissionState& s) {
    s.bomber.x =
        to_single(Ext(console.random_unit()) * rules::start_x_spread + rules::start_x_least);
    s.bomber.y =
        to_single(Ext(console.random_unit()) * rules::start_y_spread + rules::start_y_least);
    for (int i = 1; i <= site_count; ++i) s.mission.site_status[i] = SiteStatus::quiet;
    s.bomber.altitude = static_cast<float>(draw_below(console, rules::start_altitude_below));
    s.bomber.ordered_altitude = s.bomber.altitude;
    s.bomber.crew_fate = CrewFate::unharmed;
    s.bomber.course = static_cast<float>(draw_below(console, rules::start_course_below));
    s.bomber.ordered_course = s.bomber.course;
    // Adding 1 before the floor makes the result count from 1, as the site table does: a draw of 0
    // gives target 1.
    s.mission.primary_target =
        static_cast<int>(floor_int(Ext(console.random_unit()) * target_count + 1));
    // Targets count from 1, so 0 matches none of them.
    s.mission.destroyed_target = 0;
    s.bomber.fuel = rules::start_fuel;
    for (int i = 1; i <= threat_slot_count; ++i) s.threats[i].designation = free_slot;
    s.mission.fail_safe_code.clear();
    for (int i = 0; i < rules::fail_safe_letters; ++i)
        s.mission.fail_safe_code += char_text(65 + draw_below(console, 26));
    s.bomber.detection_factor = rules::start_detection;
}

// Names in columns 1, 13 and 25. A row is ended after its third name, except where
// `end_row` says otherwise; the caller ends the last row.
template <typename EndRow>
void print_three_columns(Console& console, const World& world, int first, int last, int skip,
                         EndRow end_row) {
    int k = 0;
    for (int i = first; i <= last; ++i) {
        // The skipped site does not advance k, so the names after it close up and leave no gap in
        // the columns.
        if (i == skip) continue;
        k = k + 1;
        console.tab_to((k - 1) * 12 + 1);
        console.print_text(world.sites[i].name);
        if (k >= 3) {
            k = 0;
            // k has gone back to 0 even when the row is left open, so a further name would tab to
            // column 1 of that same row.
            if (end_row(i)) console.print_line("");
        }
    }
}

}  // namespace

void print_briefing(Console& console, const World& world, const Mission& mission) {
    // The number indexes the site table below, and the layout of the alternates relies on exactly
    // one target being skipped.
    assert(mission.primary_target >= 1 && mission.primary_target <= target_count);
    console.print_line("");
    console.print_line("YOU ARE FLYING A X7 BOMBER OUT OF");
    console.print_line("THULE AFB. YOU ARE IN AN ALERT STATUS");
    console.print_line("ORBITING OVER THE ARCTIC");
    console.print_line("");
    console.pause_seconds(rules::briefing_pause);
    console.print_line("***** FLASH *****");
    console.print_line("HOT WAR HOT WAR HOT WAR");
    console.print_line("");
    console.print_text("YOUR PRIMARY TARGET IS ");
    console.print_text(world.sites[mission.primary_target].name);
    console.print_line(".");
    console.print_text("YOUR FAIL SAFE CODE IS ");
    console.print_text(mission.fail_safe_code);
    console.print_line(".");
    console.print_line("");
    console.print_line("YOUR ALTERNATES ARE:");
    // The third row is left open: its last name always has index 9 or 10.
    print_three_columns(console, world, 1, target_count, mission.primary_target,
                        [](int i) { return i < 9; });
    // The first of these ends the open third row and the second leaves a blank line. With target 5
    // as primary the rows end at 3, 7 and 10, and only 10 is left open.
    console.print_line("");
    console.print_line("");
    console.print_line("SOVIET DEFENSE COMPLEXES ARE:");
    // No index is -1, so no complex is skipped.
    print_three_columns(console, world, target_count + 1, site_count, -1, [](int) { return true; });
    console.print_line("");
    console.print_line("");
    console.print_line("GOOD LUCK!");
    print_escape_line(console, EscapeLine::before_prompt);
}

void start_mission(Console& console, MissionState& s) {
    set_mission_fields(s);
    // Seeding must come before the first draw, or the mission would depend on whatever was drawn
    // earlier.
    console.seed_random(console.seconds_since_midnight());
    draw_random_start(console, s);
    print_briefing(console, s.world, s.mission);
}

}  // namespace x7
