// The game's own work: one simulation step, the longest advance the step bound allows, and a
// whole recorded session of many missions played through the test device.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/discarding_device.hpp"
#include "commands/game_loop.hpp"
#include "commands/turn.hpp"
#include "game/briefing.hpp"
#include "game/world.hpp"
#include "sim/advance.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"

namespace {

constexpr long seed = 4529678;  // hundredths: `--seed 45296.78`

// A mission just after its briefing, seeded as `--seed 45296.78` seeds it.
struct BriefedMission {
    explicit BriefedMission(x7::test::TestDevice& device) : console(device) {
        device.set_clock(seed);
        x7::load_world(console, s.world);
        x7::start_mission(console, s);
    }
    x7::Console console;
    x7::MissionState s;
};

// Command steps of 20 s from the start of a mission, as CO, AL and AR take them. The flight
// goes on from step to step; every 256 steps, or when the mission ends, it starts again
// from the same state, so every run measures the same steps.
void BM_simulation_step(benchmark::State& state) {
    x7::test::TestDevice briefing;
    BriefedMission mission(briefing);
    x7::bench::DiscardingDevice screen;
    x7::Console console(screen);
    console.generator() = mission.console.generator();
    const x7::RandomGenerator start_generator = console.generator();
    x7::MissionState s = mission.s;
    int steps = 0;
    for (auto _ : state) {
        s.mission.command_end_time = s.mission.time + 20;
        const x7::Outcome outcome = x7::advance_simulation(console, s);
        if (outcome != x7::Outcome::prompt || ++steps == 256) {
            state.PauseTiming();
            s = mission.s;
            console.generator() = start_generator;
            steps = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(screen.shown);
}
BENCHMARK(BM_simulation_step);

// The worst case of the step bound: airbursts have cut the speed to 0, nothing is within
// range, and the autopilot is set for 1E38 hours, a time that never comes. The advance only
// ends because it has run its 10000 free steps; one iteration is the whole turn, from the
// COMMAND prompt to the prompt coming back.
void BM_step_bound_worst_case(benchmark::State& state) {
    x7::test::TestDevice device;
    BriefedMission mission(device);
    mission.s.bomber.speed = 0;
    const x7::MissionState start = mission.s;
    const x7::RandomGenerator start_generator = mission.console.generator();
    const std::string turn = "\x1b)\nCOMMAND? au\n\x1b(\nTIME FOR  AUTO PILOT (S,M,H)? ,,1E38\n";
    float mission_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mission.s = start;
        mission.console.generator() = start_generator;
        device.add_keys("au\n,,1E38\n");
        const std::size_t before = device.transcript().size();
        state.ResumeTiming();
        const x7::Outcome outcome = x7::command_prompt(mission.console, mission.s);
        state.PauseTiming();
        // Anything but the bare turn on the screen is a stop for another reason than the bound
        // (a notice, a launch, a warning; the autopilot's end, which prints nothing, never
        // comes in 1E38 hours): then this is not the worst case.
        if (outcome != x7::Outcome::prompt ||
            device.transcript().compare(before, std::string::npos, turn) != 0) {
            state.SkipWithError("the advance stopped before its 10000 steps");
            return;
        }
        mission_seconds = mission.s.mission.time - start.mission.time;
        state.ResumeTiming();
    }
    state.counters["steps"] = x7::max_free_steps;
    state.counters["mission_s"] = mission_seconds;
}
BENCHMARK(BM_step_bound_worst_case)->Unit(benchmark::kMillisecond);

// The recorded long session: hundreds of commands over many missions, autopilot hours, GO
// AGAIN after every ending, and a quit at the end; the whole program on the test device.
void BM_recorded_session(benchmark::State& state) {
    const std::string keys = x7::test::read_file(X7_LONG_SESSION);
    if (keys.empty()) {
        state.SkipWithError("no recorded session at " X7_LONG_SESSION);
        return;
    }
    std::size_t written = 0;
    for (auto _ : state) {
        x7::test::TestDevice device(keys, seed);
        x7::Console console(device);
        x7::MissionState s;
        x7::play_game(console, s);
        const std::string& screen = device.transcript();
        // Keys that fell out of step with the game (a changed turn) would end it early.
        if (!screen.ends_with("Quit, are you sure?(y/n)\n")) {
            state.SkipWithError("the recorded session no longer plays to its quit");
            return;
        }
        written = screen.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
    state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_recorded_session)->Unit(benchmark::kMillisecond);

}  // namespace
