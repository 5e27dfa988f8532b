// The console's number work, which every report and every prompt goes through.
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "bench/discarding_device.hpp"
#include "console/console.hpp"
#include "console/number_parse.hpp"

namespace {

// Values of the kinds the game prints: whole numbers, fractions, negative, large, tiny.
constexpr float printed[] = {4500,      18500,    0.5f,          -12.25f, 243, 6.0f,
                             337.6892f, 12345678, 3.4028235e38f, 1e-9f,   0,   25000};

void BM_print_number(benchmark::State& state) {
    x7::bench::DiscardingDevice device;
    x7::Console console(device);
    for (auto _ : state) {
        for (float x : printed) console.print_number(x);
    }
    state.SetItemsProcessed(state.iterations() * std::size(printed));
    benchmark::DoNotOptimize(device.shown);
}
BENCHMARK(BM_print_number);

// Entries of the kinds typed at the prompts and the autopilot.
constexpr std::string_view typed[] = {" 90 ",     " 25000 ",  " 30,10 ", " ,,1E38 ",
                                      " -0.125 ", " 1.5E-3 ", " &H1F ",  " 1 2 3 4 5 6 7 "};

void BM_parse_number(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view text : typed) benchmark::DoNotOptimize(x7::parse_number(text));
    }
    state.SetItemsProcessed(state.iterations() * std::size(typed));
}
BENCHMARK(BM_parse_number);

}  // namespace
