#include "sim/advance.hpp"

#include <cmath>

#include "console/arith.hpp"
#include "game/rules.hpp"
#include "sim/sites.hpp"
#include "sim/threats.hpp"

namespace x7 {

void choose_next_time(Console& console, const Mission& mission, const ThreatSlots& threats,
                      StepState& step) {
    step.next_time = mission.command_end_time;
    step.stop_flag = true;
    // A command step runs exactly to the command's end, shortened for nothing. Once it has
    // run, the mission time stands at the command's end, and every later step is free.
    if (mission.command_end_time > mission.time) return;

    step.stop_flag = false;
    step.next_time = to_single(
        Ext(mission.time) + floor_int(Ext(console.random_unit()) * (rules::free_step_longest + 1)));
    for (int i = 1; i <= THREAT_SLOTS; ++i) {
        const ThreatSlot& slot = threats[i];
        if (!slot.in_flight()) continue;
        if (slot.intercept_time < step.next_time) step.next_time = slot.intercept_time;
        // Ten seconds before the intercept, while that still lies ahead: the warning.
        const Ext warning = Ext(slot.intercept_time) - rules::phoenix_reach;
        if (warning > mission.time && warning < step.next_time) step.next_time = to_single(warning);
    }
    if (mission.autopilot_end_time > mission.time && step.next_time >= mission.autopilot_end_time) {
        step.next_time = mission.autopilot_end_time;
        step.stop_flag = true;
    }
}

void integrate_flight(Bomber& bomber, Mission& mission, StepState& step) {
    step.step_length = to_single(Ext(step.next_time) - mission.time);
    const Ext dt = step.step_length;
    step.climb_step = to_single(Ext(bomber.climb_rate) * dt);
    step.turn_step = to_single(Ext(bomber.turn_rate) * dt);

    if (std::fabs(Ext(bomber.altitude) - bomber.ordered_altitude) < step.climb_step) {
        bomber.altitude = bomber.ordered_altitude;
    } else {
        bomber.altitude =
            to_single(Ext(bomber.altitude) +
                      sgn(Ext(bomber.ordered_altitude) - bomber.altitude) * Ext(step.climb_step));
    }

    // The course turns along the shorter arc; an order within one step's turn is taken
    // exactly, whatever its value. Only values beyond 0 .. 360 wrap, one turn at a time.
    const Ext d = Ext(bomber.course) - bomber.ordered_course;
    const Ext arc = std::fabs(d) <= 180 ? std::fabs(d) : std::fabs(360 - std::fabs(d));
    if (arc < step.turn_step) {
        bomber.course = bomber.ordered_course;
    } else {
        const int toward = sgn(Ext(bomber.ordered_course) - bomber.course);
        const int direction = std::fabs(d) <= 180 ? toward : -toward;
        bomber.course = to_single(Ext(bomber.course) + direction * Ext(step.turn_step));
        if (bomber.course < 0) bomber.course = to_single(Ext(bomber.course) + 360);
        if (bomber.course > 360) bomber.course = to_single(Ext(bomber.course) - 360);
    }

    const Ext radians = Ext(bomber.course) * Ext(rules::flight_pi) / 180;
    bomber.x = to_single(Ext(bomber.x) + std::sin(radians) * bomber.speed * dt / 3600);
    bomber.fuel =
        to_single(Ext(bomber.fuel) - floor_int(dt * bomber.speed / 3600));  // whole km a step
    bomber.y = to_single(Ext(bomber.y) - std::cos(radians) * bomber.speed * dt / 3600);
    mission.time = step.next_time;
}

Outcome advance_simulation(Console& console, MissionState& s) {
    for (int steps = 1;; ++steps) {
        choose_next_time(console, s.mission, s.threats, s.step);
        integrate_flight(s.bomber, s.mission, s.step);
        if (s.bomber.fuel < 0) return Outcome::out_of_fuel;  // exactly 0 flies on

        process_threat_slots(console, s.mission, s.threats, s.bomber, s.step);
        if (s.step.crashed_flag) return Outcome::crashed;  // a crash wins over destruction
        if (s.step.destroyed_flag) return Outcome::destroyed;

        if (s.bomber.bomb_state != BombState::released)
            scan_target_cities(console, s.world, s.bomber, s.mission, s.step);
        scan_defense_complexes(console, s);
        if (check_return_to_base(s.world, s.bomber, s.mission)) return Outcome::returned_home;

        // A bomber all but stopped by airbursts, with nothing in range, would never stop.
        if (s.step.stop_flag || steps >= MAX_FREE_STEPS) return Outcome::prompt;
    }
}

}  // namespace x7
