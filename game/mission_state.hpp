// MissionState: the one record of the game, in four parts: the world (the site table, set once
// per run), the bomber, the threat slots and the mission (set at the start of every mission).
// A step of the simulation keeps its working values to itself.
//
// Map convention: km, x grows eastward, y grows southward; courses and bearings in degrees
// clockwise from north (course 0 decreases y, course 90 increases x).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace x7 {

class MissionObserver;

constexpr int target_count = 10;                          // target cities are sites 1 .. 10
constexpr int complex_count = 20;                         // defense complexes
constexpr int site_count = target_count + complex_count;  // highest site index
constexpr int threat_slot_count = 10;                     // slots 1 .. 10

// What the game has announced about a site. A target city is `announced` while it is in bomb
// range; a defense complex while it is in Phoenix range, and `destroyed` for the rest of the
// mission once a Phoenix missile has hit it. The home base stays `quiet`.
enum class SiteStatus { quiet, announced, destroyed };

// The bomb only moves forward: not armed, armed, released.
enum class BombState { not_armed, armed, released };

// The fate of the crew: unharmed, exposed to a nuclear airburst (it will die of it), dead.
enum class CrewFate { unharmed, exposed, dead };

// Threat designations: 0 a free slot, 1 .. 9 a SAM, the odd numbers 21 .. 33 a MIG.
constexpr int free_slot = 0;
constexpr int sam_first = 1;
constexpr int sam_count = 9;
constexpr int mig_first = 21;
constexpr int mig_count = 7;  // every second number from mig_first
// Every designation above 10 is a MIG: its type name, its hit chance and its evasion.
constexpr bool is_mig(int designation) { return designation > 10; }

struct Site {
    std::string name;  // as printed
    float x = 0;       // km east of the home base
    float y = 0;       // km south of the home base
};

struct ThreatSlot {
    int designation = free_slot;  // free_slot, a SAM or a MIG designation
    float intercept_time = 0;     // mission time (s) the threat reaches the bomber;
                                  // kept, and ignored, once the slot is freed
    bool in_flight() const { return designation != free_slot; }
};

// The map: set once per run by load_world, read-only from then on.
struct World {
    std::array<Site, site_count + 1> sites;  // [0] home, [1..10] cities, [11..30] complexes
};

// The aircraft, its crew and what it carries. Set at the start of every mission; flown by the
// simulation, changed by the commands, the airbursts and the bomb.
struct Bomber {
    float max_altitude = 0;                       // m, highest altitude an order accepts
    float climb_rate = 0;                         // m/s; also the lowest altitude an order accepts
    float turn_rate = 0;                          // degrees per second
    float speed = 0;                              // ground speed, KPH
    float x = 0;                                  // km east of the home base
    float y = 0;                                  // km south of the home base
    float altitude = 0;                           // m
    float ordered_altitude = 0;                   // m, the altitude it climbs or descends toward
    float course = 0;                             // degrees
    float ordered_course = 0;                     // degrees, as typed: neither clamped nor wrapped
    float fuel = 0;                               // km of range left, burned in whole km
    int phoenix_left = 0;                         // Phoenix missiles remaining
    BombState bomb_state = BombState::not_armed;  // only moves forward
    float ecm_factor = 0;                         // ECM effectiveness, wears down with each use
    float detection_factor = 0;                   // factor in the sites' launch chance
    CrewFate crew_fate = CrewFate::unharmed;      // the crew: unharmed, exposed or dead
};

// The threats in flight, by slot: [1..10], [0] unused.
using ThreatSlots = std::array<ThreatSlot, threat_slot_count + 1>;

// The mission's clock, its target and what has been announced.
struct Mission {
    float time = 0;                                        // s since the mission started
    int primary_target = 0;                                // site index 1 .. 10
    int destroyed_target = 0;                              // site index of the bombed city, 0 none
    std::string fail_safe_code;                            // five capital letters that arm the bomb
    std::array<SiteStatus, site_count + 1> site_status{};  // by site index; [0] stays quiet
    float command_end_time = 0;    // s, mission time the last command's action ends
    float autopilot_end_time = 0;  // s, mission time the autopilot stops
};

// The one record of the game, in its parts. Each function takes the parts it reaches; a
// command's handler, the advance that its time runs, and whatever tells the observer of an
// event, take the whole.
struct MissionState {
    World world;                          // the map
    Bomber bomber;                        // the aircraft
    ThreatSlots threats;                  // the SAMs and MIGs in flight
    Mission mission;                      // the clock, the target, the announcements
    MissionObserver* observer = nullptr;  // told of the mission's events; nullptr: nobody
};

// A threat's printed type: "MIG" for a MIG designation, else "SAM".
constexpr std::array<std::string_view, 2> threat_type_name = {"SAM", "MIG"};
constexpr std::string_view threat_type(int designation) {
    return threat_type_name[is_mig(designation) ? 1 : 0];
}

}  // namespace x7
