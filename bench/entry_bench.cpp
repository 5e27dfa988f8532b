// Long entries: a line of N digits typed at the autopilot's prompt, where every key is kept
// and echoed, against the same keys at the COMMAND prompt, whose line entry holds 255
// characters and beeps at the rest. Both must grow linearly with N.
#include <cstddef>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "commands/flight.hpp"
#include "console/console.hpp"
#include "console/key_decoder.hpp"
#include "game/briefing.hpp"
#include "game/world.hpp"
#include "tests/support/test_device.hpp"

namespace {

// Keys from a string by the stream rules; the screen keeps nothing but a count.
class ScriptedKeys final : public x7::Device, private x7::ByteSource {
public:
    explicit ScriptedKeys(std::string_view keys) : keys_(keys) {}

    std::size_t shown = 0;  // characters and line ends received

    void show_char(unsigned char) override { ++shown; }
    void show_text(std::string_view text) override { shown += text.size(); }
    void line_end() override { ++shown; }
    void clear_screen() override {}
    void bell() override {}
    void set_cursor_shape(x7::CursorShape) override {}
    x7::KeyPoll poll_key() override { return wait_key(); }
    x7::KeyPoll wait_key() override {
        const std::optional<x7::Key> key = decoder_.next_key(*this);
        if (!key) return {x7::KeyPoll::Status::ended, {}};
        return {x7::KeyPoll::Status::key, *key};
    }
    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override { return 0; }

private:
    int next_byte(bool) override {
        if (next_ == keys_.size()) return end_of_input;
        return static_cast<unsigned char>(keys_[next_++]);
    }

    std::string_view keys_;
    std::size_t next_ = 0;
    x7::KeyDecoder decoder_{x7::KeyRules::stream};
};

// N zeros and Enter: an autopilot time of 0 s, so the advance after the entry is one step.
std::string digits(benchmark::State& state) {
    return std::string(static_cast<std::size_t>(state.range(0)), '0') + "\n";
}

// A mission just after its briefing, seeded as `--seed 45296.78` seeds it.
x7::MissionState briefed_mission() {
    x7::test::TestDevice device("", 4529678);
    x7::Console console(device);
    x7::MissionState s;
    x7::load_world(console, s.world);
    x7::start_mission(console, s);
    return s;
}

// Entries of 10^4 to 10^7 keys, and 2,000,000, with the growth fitted as linear.
void over_lengths(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)
        ->Range(10'000, 10'000'000)
        ->Arg(2'000'000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

void BM_autopilot_entry(benchmark::State& state) {
    const std::string keys = digits(state);
    const x7::MissionState start = briefed_mission();
    for (auto _ : state) {
        state.PauseTiming();
        x7::MissionState s = start;
        ScriptedKeys device(keys);
        x7::Console console(device);
        state.ResumeTiming();
        const x7::Action action = x7::engage_autopilot(console, s);
        state.PauseTiming();
        // Enter reached and every key echoed: the entry really was N keys long.
        if (action == x7::Action::program_over || device.shown < keys.size()) {
            state.SkipWithError("the entry was not read whole");
            return;
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_autopilot_entry)->Apply(over_lengths);

void BM_command_entry(benchmark::State& state) {
    const std::string keys = digits(state);
    for (auto _ : state) {
        state.PauseTiming();
        ScriptedKeys device(keys);
        x7::Console console(device);
        state.ResumeTiming();
        const std::optional<std::string> entry = console.prompt_line("COMMAND");
        state.PauseTiming();
        if (!entry || entry->size() != std::min<std::size_t>(keys.size() - 1, 255)) {
            state.SkipWithError("the entry was not read whole");
            return;
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_command_entry)->Apply(over_lengths);

}  // namespace
