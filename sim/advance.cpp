#include "sim/advance.hpp"

#include <cmath>

#include "console/arith.hpp"
#include "sim/sites.hpp"
#include "sim/threats.hpp"

namespace x7 {

namespace {
// The flight integration's approximation of pi; bearings use another.
constexpr float flight_pi = 3.14159f;
}  // namespace

void choose_next_time(Console& console, MissionState& s) {
    s.next_time = s.command_end_time;
    s.stop_flag = true;
    // A command step runs exactly to the command's end, shortened for nothing. Once it has
    // run, mission_time stands at the command's end, and every later step is free.
    if (s.command_end_time > s.mission_time) return;

    s.stop_flag = false;
    s.next_time = to_single(Ext(s.mission_time) + floor_int(Ext(console.random_unit()) * 301));
    for (int i = 1; i <= THREAT_SLOTS; ++i) {
        const ThreatSlot& slot = s.threats[i];
        if (!slot.in_flight()) continue;
        if (slot.threat_intercept_time < s.next_time) s.next_time = slot.threat_intercept_time;
        // Ten seconds before the intercept, while that still lies ahead: the warning.
        const Ext warning = Ext(slot.threat_intercept_time) - 10;
        if (warning > s.mission_time && warning < s.next_time) s.next_time = to_single(warning);
    }
    if (s.autopilot_end_time > s.mission_time && s.next_time >= s.autopilot_end_time) {
        s.next_time = s.autopilot_end_time;
        s.stop_flag = true;
    }
}

void integrate_flight(MissionState& s) {
    s.step_length = to_single(Ext(s.next_time) - s.mission_time);
    const Ext dt = s.step_length;
    s.climb_step = to_single(Ext(s.climb_rate) * dt);
    s.turn_step = to_single(Ext(s.turn_rate) * dt);

    if (std::fabs(Ext(s.altitude) - s.ordered_altitude) < s.climb_step) {
        s.altitude = s.ordered_altitude;
    } else {
        s.altitude = to_single(Ext(s.altitude) +
                               sgn(Ext(s.ordered_altitude) - s.altitude) * Ext(s.climb_step));
    }

    // The course turns along the shorter arc; an order within one step's turn is taken
    // exactly, whatever its value. Only values beyond 0 .. 360 wrap, one turn at a time.
    const Ext d = Ext(s.course) - s.ordered_course;
    const Ext arc = std::fabs(d) <= 180 ? std::fabs(d) : std::fabs(360 - std::fabs(d));
    if (arc < s.turn_step) {
        s.course = s.ordered_course;
    } else {
        const int toward = sgn(Ext(s.ordered_course) - s.course);
        const int direction = std::fabs(d) <= 180 ? toward : -toward;
        s.course = to_single(Ext(s.course) + direction * Ext(s.turn_step));
        if (s.course < 0) s.course = to_single(Ext(s.course) + 360);
        if (s.course > 360) s.course = to_single(Ext(s.course) - 360);
    }

    const Ext radians = Ext(s.course) * Ext(flight_pi) / 180;
    s.bomber_x = to_single(Ext(s.bomber_x) + std::sin(radians) * s.speed * dt / 3600);
    s.fuel = to_single(Ext(s.fuel) - floor_int(dt * s.speed / 3600));  // whole km a step
    s.bomber_y = to_single(Ext(s.bomber_y) - std::cos(radians) * s.speed * dt / 3600);
    s.mission_time = s.next_time;
}

Outcome advance_simulation(Console& console, MissionState& s) {
    for (int steps = 1;; ++steps) {
        choose_next_time(console, s);
        integrate_flight(s);
        if (s.fuel < 0) return Outcome::out_of_fuel;  // exactly 0 flies on

        s.destroyed_flag = false;
        s.crashed_flag = false;
        process_threat_slots(console, s);
        if (s.crashed_flag) return Outcome::crashed;  // a crash wins over destruction
        if (s.destroyed_flag) return Outcome::destroyed;

        if (s.bomb_state != BombState::released) scan_target_cities(console, s);
        scan_defense_complexes(console, s);
        if (check_return_to_base(s)) return Outcome::returned_home;

        // A bomber all but stopped by airbursts, with nothing in range, would never stop.
        if (s.stop_flag || steps >= MAX_FREE_STEPS) return Outcome::prompt;
    }
}

}  // namespace x7
