// The game's rules in numbers: ranges, times, speeds and gains, the start of a mission, the
// random ranges, the chances and the three values of pi, each with its unit and meaning.
// Every whole number here is exact in single precision, so a value takes part in a formula
// the same whether it is written as an int or a float. What each command's time costs stands
// in its row of commands/command_table.cpp.
#pragma once

namespace x7::rules {

// --- ranges, km ----------------------------------------------------------------------------
constexpr float bomb_range = 250;      // a target city this close is in bomb range
constexpr float phoenix_range = 200;   // a defense complex this close is in Phoenix range
constexpr float radar_range = 750;     // a defense complex farther away neither sees the
                                       // bomber nor launches
constexpr float landing_range = 6500;  // the X7 lands when the home base is closer than this
constexpr float landing_arc = 30;      // degrees: and the course is within this of its bearing
constexpr float search_arc = 45;       // degrees either side of the course that SE searches
constexpr float search_range = 10000;  // SE passes over a complex farther away than this

// --- times, s of mission time --------------------------------------------------------------
constexpr float landing_after = 2000;      // no landing before this mission time
constexpr float phoenix_reach = 10;        // a threat due within this is in Phoenix range:
                                           // warned of, and a missile can reach it
constexpr float phoenix_aim_time = 10000;  // a missile at a threat looks at those due within this
constexpr int free_step_longest = 300;     // a step with no command's end is 0 .. this, drawn
constexpr int briefing_pause = 3;          // s of wall clock before the FLASH, ended by a key
constexpr long short_pause = 500;          // ms of wall clock at the refuel and the bomb's release,
                                           // which no key ends

// --- speeds and gains ----------------------------------------------------------------------
constexpr float start_speed = 4500;     // KPH
constexpr float drop_speed_gain = 250;  // KPH added when the bomb leaves
constexpr float drop_climb_gain = 50;   // m/s added to the climb rate when the bomb leaves
constexpr float sam_speed = 6500;       // KPH of a SAM
constexpr float mig_speed = 5000;       // KPH of a MIG

// --- the start of every mission ------------------------------------------------------------
constexpr float max_altitude = 25000;        // m, the highest an order reaches
constexpr float start_climb_rate = 100;      // m/s, also the lowest altitude an order reaches
constexpr float turn_rate = 10;              // degrees per second
constexpr int start_phoenix = 6;             // Phoenix missiles
constexpr float start_ecm = 1.75f;           // ECM effectiveness before its first use
constexpr float start_detection = 0.3f;      // factor in the sites' launch chance
constexpr float start_fuel = 18500;          // km of range
constexpr int start_x_least = 5500;          // km east of home: 5500 .. 7000, drawn
constexpr int start_x_spread = 1500;         // km, the drawn part of it
constexpr int start_y_least = 3500;          // km south of home: 3500 .. 4500, drawn
constexpr int start_y_spread = 1000;         // km, the drawn part of it
constexpr int start_altitude_below = 25000;  // m, a whole number 0 .. 24999, drawn
constexpr int start_course_below = 360;      // degrees, a whole number 0 .. 359, drawn
constexpr int fail_safe_letters = 5;         // capital letters, each drawn from A .. Z

// --- detection -----------------------------------------------------------------------------
constexpr float armed_detection_gain = 10;    // arming multiplies the detection factor by this
constexpr float drop_detection_loss = 15;     // the drop divides it by this
constexpr float launch_chance_root = 0.125f;  // chance = altitude^this * detection * step / ...
constexpr float launch_chance_seconds = 300;  // ... this many seconds, per complex and step
constexpr float sam_chance = 0.5f;            // a launch is a SAM at or below this draw

// --- threats, evasion and countermeasures --------------------------------------------------
constexpr float direction_split = 0.5f;             // a draw below it and one above it send a
                                                    // jink or an airburst's jolt opposite ways
constexpr int airburst_jolt_below = 3000;           // m, a whole number 0 .. 2999 up or down, drawn
constexpr float airburst_destruction = 0.15f;       // chance that an airburst destroys the bomber
constexpr float airburst_speed_kept_floor = 0.5f;   // an airburst keeps 0.5 .. 1 of the speed,
constexpr float airburst_speed_kept_spread = 0.5f;  // drawn (and 0 .. 1 of the fuel)
constexpr float sam_hit_chance = 0.6f;              // a Phoenix hits a SAM at or below this draw
constexpr int jink_climb_least = 200;               // m, EV: 200 .. 499 up or down, drawn
constexpr int jink_climb_spread = 300;              // m, the drawn part of it
constexpr int jink_turn_least = 60;                 // degrees, EV: 60 .. 119 either way, drawn
constexpr int jink_turn_spread = 60;                // degrees, the drawn part of it
constexpr float sam_evasion = 10;                   // EV shakes off a SAM with chance this / t,
constexpr float mig_evasion = 8;                    // a MIG with this / t (t: s to intercept),
constexpr float evasion_cap = 0.95f;                // at most this
constexpr float jamming_seconds = 5;                // ECM jams with chance (this / t + ...
constexpr float jamming_floor = 0.5f;               // ... this) * the ECM factor,
constexpr float jamming_cap = 0.97f;                // at most this
constexpr float ecm_wear_floor = 0.7f;              // each use keeps 0.7 .. 1 of the factor, drawn
constexpr float ecm_wear_spread = 0.3f;             // the drawn part of it

// --- pi ------------------------------------------------------------------------------------
// Three approximations, as the game has always computed with them: bearings and the launch
// geometry use 3.1415, the flight integration 3.14159. Every course flown, bearing printed
// and intercept time differs with them, and the golden transcripts pin each one.
constexpr float bearing_pi = 3.1415f;  // degrees to radians and back for bearings
constexpr float launch_pi = 3.1415f;   // the complex's angle off the heading at a launch
constexpr float flight_pi = 3.14159f;  // the course's sine and cosine in each step

}  // namespace x7::rules
