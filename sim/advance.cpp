#include "sim/advance.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "console/arith.hpp"
#include "game/mission_observer.hpp"
#include "game/rules.hpp"
#include "sim/sites.hpp"
#include "sim/threats.hpp"

namespace x7 {

namespace {

struct Heading {
    Ext sine;    // of the course, east part of the flight
    Ext cosine;  // of the course, north part
};

// The sine and cosine of a course (degrees). Both are dear in extended precision and the
// course holds for many steps, so the last one is kept (by the bits of the course, so that
// the values are the functions' own for every course).
Heading heading_of(float course) {
    static std::uint32_t last_bits = 0;
    static Heading last{0, 1};  // of the course +0
    const auto bits = std::bit_cast<std::uint32_t>(course);
    if (bits != last_bits) {
        last_bits = bits;
        const Ext radians = Ext(course) * Ext(rules::flight_pi) / 180;
        last = Heading{std::sin(radians), std::cos(radians)};
    }
    return last;
}

}  // namespace

StepEnd choose_next_time(Console& console, const Mission& mission, const ThreatSlots& threats) {
    // A command step runs exactly to the command's end, shortened for nothing. Once it has
    // run, the mission time stands at the command's end, and every later step is free.
    if (mission.command_end_time > mission.time) return StepEnd{mission.command_end_time, true};

    StepEnd end;
    end.time = to_single(Ext(mission.time) +
                         floor_int(Ext(console.random_unit()) * (rules::free_step_longest + 1)));
    for (int i = 1; i <= threat_slot_count; ++i) {
        const ThreatSlot& slot = threats[i];
        if (!slot.in_flight()) continue;
        if (slot.intercept_time < end.time) end.time = slot.intercept_time;
        // Ten seconds before the intercept, while that still lies ahead: the warning.
        const Ext warning = Ext(slot.intercept_time) - rules::phoenix_reach;
        if (warning > mission.time && warning < end.time) end.time = to_single(warning);
    }
    if (mission.autopilot_end_time > mission.time && end.time >= mission.autopilot_end_time) {
        end.time = mission.autopilot_end_time;
        end.stop = true;
    }
    return end;
}

float integrate_flight(Bomber& bomber, Mission& mission, float end) {
    const float step_length = to_single(Ext(end) - mission.time);
    const Ext dt = step_length;
    const float climb_step = to_single(Ext(bomber.climb_rate) * dt);  // m, the most it climbs
    const float turn_step = to_single(Ext(bomber.turn_rate) * dt);    // degrees, the most it turns

    if (std::fabs(Ext(bomber.altitude) - bomber.ordered_altitude) < climb_step) {
        bomber.altitude = bomber.ordered_altitude;
    } else {
        bomber.altitude =
            to_single(Ext(bomber.altitude) +
                      sgn(Ext(bomber.ordered_altitude) - bomber.altitude) * Ext(climb_step));
    }

    // The course turns along the shorter arc; an order within one step's turn is taken
    // exactly, whatever its value. Only values beyond 0 .. 360 wrap, one turn at a time.
    const Ext d = Ext(bomber.course) - bomber.ordered_course;
    const Ext arc = std::fabs(d) <= 180 ? std::fabs(d) : std::fabs(360 - std::fabs(d));
    if (arc < turn_step) {
        bomber.course = bomber.ordered_course;
    } else {
        const int toward = sgn(Ext(bomber.ordered_course) - bomber.course);
        const int direction = std::fabs(d) <= 180 ? toward : -toward;
        bomber.course = to_single(Ext(bomber.course) + direction * Ext(turn_step));
        if (bomber.course < 0) bomber.course = to_single(Ext(bomber.course) + 360);
        if (bomber.course > 360) bomber.course = to_single(Ext(bomber.course) - 360);
    }

    const Heading heading = heading_of(bomber.course);
    bomber.x = to_single(Ext(bomber.x) + heading.sine * bomber.speed * dt / 3600);
    bomber.fuel =
        to_single(Ext(bomber.fuel) - floor_int(dt * bomber.speed / 3600));  // whole km a step
    bomber.y = to_single(Ext(bomber.y) - heading.cosine * bomber.speed * dt / 3600);
    mission.time = end;
    return step_length;
}

Outcome advance_simulation(Console& console, MissionState& s) {
    for (int steps = 1;; ++steps) {
        const StepEnd end = choose_next_time(console, s.mission, s.threats);
        const float step_length = integrate_flight(s.bomber, s.mission, end.time);
        if (s.observer) s.observer->step_flown(s);
        if (s.bomber.fuel < 0) return Outcome::out_of_fuel;  // exactly 0 flies on

        bool stop = end.stop;
        switch (process_threat_slots(console, s)) {
            case ThreatPass::quiet: break;
            case ThreatPass::stop: stop = true; break;
            case ThreatPass::crashed: return Outcome::crashed;
            case ThreatPass::destroyed: return Outcome::destroyed;
        }

        if (s.bomber.bomb_state != BombState::released &&
            scan_target_cities(console, s.world, s.bomber, s.mission)) {
            stop = true;
        }
        if (scan_defense_complexes(console, s, step_length)) stop = true;
        if (check_return_to_base(s.world, s.bomber, s.mission)) return Outcome::returned_home;

        // A bomber all but stopped by airbursts, with nothing in range, would never stop.
        if (stop || steps >= max_free_steps) return Outcome::prompt;
    }
}

}  // namespace x7
