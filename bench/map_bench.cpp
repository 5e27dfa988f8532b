// The debrief maps: the recorded long session played with the maps drawn, beside the same
// session listened to by an observer that does nothing and (in game_bench) by none, so that
// what the observer's calls cost the game shows; and a mission of a million steps, whose map
// stays within its bounds.
#include <string>

#include <benchmark/benchmark.h>

#include "commands/game_loop.hpp"
#include "recordings/map_svg.hpp"
#include "recordings/mission_map.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"

namespace {

constexpr long seed = 4529678;  // hundredths: `--seed 45296.78`

// Plays the long session with `observer`; false when it no longer plays to its quit.
bool play_session(const std::string& keys, x7::MissionObserver* observer) {
    x7::test::TestDevice device(keys, seed);
    x7::Console console(device);
    x7::MissionState s;
    x7::play_game(console, s, {}, observer);
    return device.transcript().ends_with("Quit, are you sure?(y/n)\n");
}

void BM_recorded_session_listened(benchmark::State& state) {
    const std::string keys = x7::test::read_file(X7_LONG_SESSION);
    x7::MissionObserver nobody_listening;  // every call does nothing
    for (auto _ : state) {
        if (!play_session(keys, &nobody_listening)) {
            state.SkipWithError("the recorded session no longer plays to its quit");
            return;
        }
    }
}
BENCHMARK(BM_recorded_session_listened)->Unit(benchmark::kMillisecond);

void BM_recorded_session_mapped(benchmark::State& state) {
    const std::string keys = x7::test::read_file(X7_LONG_SESSION);
    std::size_t maps = 0, bytes = 0, largest = 0;
    for (auto _ : state) {
        maps = bytes = largest = 0;
        x7::MissionMapper mapper([&](const x7::MissionMap& map) {
            const std::string svg = x7::write_map_svg(map, "x7map");
            ++maps;
            bytes += svg.size();
            largest = std::max(largest, svg.size());
        });
        if (!play_session(keys, &mapper)) {
            state.SkipWithError("the recorded session no longer plays to its quit");
            return;
        }
    }
    state.counters["maps"] = double(maps);
    state.counters["svg_bytes"] = double(bytes);
    state.counters["largest_svg_bytes"] = double(largest);
}
BENCHMARK(BM_recorded_session_mapped)->Unit(benchmark::kMillisecond);

// A mission of a million steps with a threat launched and removed every hundred: the route
// is thinned to its bound as it grows, and the map drawn at its end.
void BM_million_step_mission_map(benchmark::State& state) {
    std::size_t points = 0, threats = 0, bytes = 0;
    for (auto _ : state) {
        x7::MissionState s;
        s.world.sites[11] = {"DUBOVKA", 8350, 7650};
        s.mission.primary_target = 5;
        std::string svg;
        x7::MissionMapper mapper([&](const x7::MissionMap& map) {
            points = map.route.size();
            threats = map.threats.size();
            svg = x7::write_map_svg(map, "x7map");
        });
        mapper.mission_started(s);
        for (int i = 1; i <= 1000000; ++i) {
            s.mission.time = float(i);
            s.bomber.x = 6000 + float(i % 3000);
            s.bomber.y = 4000 + float(i % 4000);
            s.bomber.altitude = float(i % 25000);
            mapper.step_flown(s);
            if (i % 100 == 0) {
                s.threats[10] = {3, float(i + 50)};
                mapper.threat_launched(s, 11, 10);
                mapper.threat_ended(s, 10, x7::ThreatFate::jammed);
            }
        }
        mapper.mission_ended(s, x7::Outcome::out_of_fuel);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg);
    }
    if (points > x7::max_route_points + 1 || threats > x7::max_map_threats) {
        state.SkipWithError("the map grew beyond its bounds");
    }
    state.counters["route_points"] = double(points);
    state.counters["threats_drawn"] = double(threats);
    state.counters["svg_bytes"] = double(bytes);
}
BENCHMARK(BM_million_step_mission_map)->Unit(benchmark::kMillisecond);

}  // namespace
