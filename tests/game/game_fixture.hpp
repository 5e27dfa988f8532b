// A mission on the test device, ready for a turn: the world loaded, a mission started from a
// fixed clock, and the bomber parked in a quiet spot, more than 2400 km from every site, so
// that a command step draws nothing but its time cost and prints nothing.
//
// Draws are scripted through the generator's state: draw_next puts one exact value at a
// chosen place in the coming draws (the congruence run backward), find_draws searches the
// 2^24 states for one whose coming draws satisfy a predicate.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "commands/game_loop.hpp"
#include "commands/turn.hpp"
#include "console/console.hpp"
#include "console/random.hpp"
#include "game/briefing.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"
#include "game/world.hpp"
#include "tests/support/test_device.hpp"

namespace x7::test {

constexpr std::uint32_t draw_values = 1u << 24;       // a draw is n / 2^24, n < 2^24
constexpr std::uint32_t last_draw = draw_values - 1;  // the largest draw, just below 1

// The draw n / 2^24 as the generator gives it.
inline float draw_of(std::uint32_t n) { return static_cast<float>(n / double(draw_values)); }
// The numerator of the largest draw not above p; the next one is the smallest above it.
inline std::uint32_t draw_at(double p) {
    return static_cast<std::uint32_t>(std::floor(p * draw_values));
}

// The state the generator held one draw before it held `state`:
// state = (previous * 16598013 + 12820163) mod 2^24, solved for previous.
inline std::uint32_t state_before(std::uint32_t state) {
    constexpr std::uint32_t multiplier = 16598013, increment = 12820163;
    std::uint32_t inverse = multiplier;  // odd: Newton's iteration gives its inverse mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2 - multiplier * inverse;
    return ((state - increment) * inverse) & (draw_values - 1);
}

// The escape-41 line, the contact lines, the prompt with the entry, and the escape-40 line:
// how a turn with an entry of two or more characters begins.
inline std::string turn_head(std::string_view entry, std::string_view contacts = {}) {
    return "\x1b)\n" + std::string(contacts) + "COMMAND? " + std::string(entry) + "\n\x1b(\n";
}

struct TestMission {
    static constexpr long clock = 4529678;  // 12:34:56.78, the seed of every mission

    TestDevice device{"", clock};
    Console console{device};
    MissionState s;
    std::size_t mark = 0;

    TestMission() {
        load_world(console, s.world);
        start_mission(console, s);
        s.mission.primary_target = 5;  // MOSKVA
        s.mission.fail_safe_code = "QWERT";
        place_bomber(6000, 4000);
        s.bomber.altitude = s.bomber.ordered_altitude = 10000;
        s.bomber.course = s.bomber.ordered_course = 0;
        clear_output();
    }
    TestMission(const TestMission&) = delete;
    TestMission& operator=(const TestMission&) = delete;

    void place_bomber(float x, float y) {
        s.bomber.x = x;
        s.bomber.y = y;
    }
    // The bomber `east` km east and `south` km south of site i.
    void place_near(int site, double east, double south) {
        s.bomber.x = static_cast<float>(s.world.sites[site].x + east);
        s.bomber.y = static_cast<float>(s.world.sites[site].y + south);
    }
    void set_slot(int slot, int designation, float due_in) {
        s.threats[slot].designation = designation;
        s.threats[slot].intercept_time = s.mission.time + due_in;
    }

    RandomGenerator& generator() { return console.generator(); }
    void set_state(std::uint32_t state) { generator().set_state(state); }
    // The draw `place` from now (1 = the next one) will be n / 2^24.
    void draw_next(std::uint32_t n, int place = 1) {
        std::uint32_t state = n;
        for (int i = 0; i < place; ++i) state = state_before(state);
        set_state(state);
    }
    // Sets the first state whose coming draws satisfy pred(generator).
    template <typename Predicate>
    void find_draws(Predicate pred) {
        for (std::uint32_t state = 0; state < draw_values; ++state) {
            RandomGenerator g;
            g.set_state(state);
            if (pred(g)) {
                set_state(state);
                return;
            }
        }
        ADD_FAILURE() << "no generator state gives these draws";
    }
    // The draw `place` from now, leaving the generator as it is.
    float peek(int place = 1) {
        RandomGenerator g = generator();
        float u = 0;
        for (int i = 0; i < place; ++i) u = g.random_unit();
        return u;
    }

    // What the screen received since the last clear_output.
    std::string output() const { return device.transcript().substr(mark); }
    void clear_output() { mark = device.transcript().size(); }

    // One turn with these keys (LF is Enter), from a fresh output.
    Outcome turn(std::string_view keys) {
        device.add_keys(keys);
        clear_output();
        return command_prompt(console, s);
    }
    // The typed keys for the handler alone, from a fresh output.
    template <typename Handler>
    Outcome run(Handler handler, std::string_view keys = {}) {
        device.add_keys(keys);
        clear_output();
        return handler(console, s);
    }
};

// A whole game on the test device, from the title until play_game returns.
struct PlayedGame {
    std::string screen;  // the transcript
    bool keys_left;      // the game ended by itself before its keys ran out
    int bells;
    int clears;
    MissionState state;  // as the game left it
};

inline PlayedGame play_through(std::string_view keys, long hundredths = TestMission::clock,
                               KeyArrival arrival = KeyArrival::by_byte) {
    TestDevice device{std::string(keys), hundredths, arrival};
    Console console{device};
    MissionState state;
    play_game(console, state);
    const bool keys_left = device.wait_key().status == KeyPoll::Status::key;
    return PlayedGame{device.transcript(), keys_left, device.bells(), device.clears(),
                      std::move(state)};
}

}  // namespace x7::test
