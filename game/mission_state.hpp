// MissionState: the one record of the game. The world part (counts, command codes, the site
// table) is set once per run; the mission part at the start of every mission.
//
// Map convention: km, x grows eastward, y grows southward; courses and bearings in degrees
// clockwise from north (course 0 decreases y, course 90 increases x).
#pragma once

#include <array>
#include <string>

namespace x7 {

constexpr int TARGET_COUNT = 10;                          // target cities are sites 1 .. 10
constexpr int COMPLEX_COUNT = 20;                         // defense complexes
constexpr int SITE_COUNT = TARGET_COUNT + COMPLEX_COUNT;  // highest site index
constexpr int THREAT_SLOTS = 10;                          // slots 1 .. 10
constexpr int COMMAND_COUNT = 12;                         // dispatch numbers 1 .. 12

struct Site {
    std::string site_name;  // as printed
    float site_x = 0;       // km east of the home base
    float site_y = 0;       // km south of the home base
    // Target city: 0 not in bomb range, 1 announced in bomb range. Defense complex: 0 not
    // announced, 1 announced in Phoenix range, 2 destroyed by a Phoenix missile.
    int site_status = 0;
};

struct ThreatSlot {
    int threat_designation = 0;       // 0 free; 1 .. 9 a SAM; 21, 23, .. 33 a MIG
    float threat_intercept_time = 0;  // mission time (s) the threat reaches the bomber
};

struct MissionState {
    // --- world, set once per run --------------------------------------------------------
    std::array<std::string, COMMAND_COUNT + 1> command_codes;  // [1..12]: AU EC EV PH ..
    std::array<Site, SITE_COUNT + 1> sites;                    // [0] home, [1..10] cities
    std::array<std::string, 2> threat_type_name;               // "SAM", "MIG"

    // --- mission --------------------------------------------------------------------------
    float max_altitude = 0;      // m, highest altitude an order accepts
    float climb_rate = 0;        // m/s; also the lowest altitude an order accepts
    float turn_rate = 0;         // degrees per second
    float speed = 0;             // ground speed, KPH
    int phoenix_left = 0;        // Phoenix missiles remaining
    int bomb_state = 0;          // 0 not armed, 1 armed, 2 released
    float mission_time = 0;      // s since the mission started
    float ecm_factor = 0;        // ECM effectiveness, wears down with each use
    float bomber_x = 0;          // km east of the home base
    float bomber_y = 0;          // km south of the home base
    float altitude = 0;          // m
    float ordered_altitude = 0;  // m, the altitude the bomber climbs or descends toward
    int irradiated = 0;          // crew: 0 unharmed, 1 exposed to an airburst, 2 dead
    float course = 0;            // degrees
    float ordered_course = 0;    // degrees, stored as typed: neither clamped nor wrapped
    int primary_target = 0;      // site index 1 .. 10
    int destroyed_target = 0;    // site index of the bombed city, 0 none
    float fuel = 0;              // km of range left, burned in whole km
    std::string fail_safe_code;  // five capital letters that arm the bomb
    float detection_factor = 0;  // factor in the sites' launch chance
    std::string key_input;       // the first key of the run; never emptied again
    std::string input_line;      // the last line typed; the autopilot's working buffer
    int command_index = 0;       // dispatch number of the last command, 0 none
    // Mission time the last command's action ends; after each simulation step, that
    // step's length in seconds.
    float step_end_time = 0;
    float autopilot_end_time = 0;                      // mission time the autopilot stops
    std::array<ThreatSlot, THREAT_SLOTS + 1> threats;  // [1..10]

    // --- geometry results ---------------------------------------------------------------
    int site_index = 0;      // a site 0 .. 30, or -1 after a lookup that found nothing
    float site_range = 0;    // km
    float site_bearing = 0;  // degrees

    // --- simulation working values --------------------------------------------------------
    float next_time = 0;     // mission time at the end of the current step
    bool stop_flag = false;  // the prompt comes back after this step
    float climb_step = 0;    // m, the largest altitude change of the step
    float turn_step = 0;     // degrees, the largest course change of the step
    bool destroyed_flag = false;
    bool crashed_flag = false;
    float missile_speed = 0;  // KPH of the threat being launched
    float closing_speed = 0;  // KPH of the threat being launched
};

// A threat's printed type: "MIG" above 10, else "SAM".
inline const std::string& threat_type(const MissionState& s, int designation) {
    return s.threat_type_name[designation > 10 ? 1 : 0];
}

}  // namespace x7
