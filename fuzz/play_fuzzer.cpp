// A fuzz target that plays the whole game on the test device: the first three bytes pick the
// clock reading that seeds every mission, the rest are the keys, read as from a pipe.
//
// Besides what the sanitizers catch, it checks two things every game must keep: the game
// ends once the keys are used up (play_game returns), and no line of the screen is longer
// than 80 columns.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/game_loop.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"

namespace {

void check_line_widths(const std::string& transcript) {
    const std::size_t wide = x7::test::first_line_wider_than(
        transcript, static_cast<std::size_t>(x7::Console::line_width));
    if (wide != std::string::npos) {
        std::fprintf(stderr, "a line longer than %d columns at byte %zu\n", x7::Console::line_width,
                     wide);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const long clock =
        ((long{data[0]} << 16) | (long{data[1]} << 8) | data[2]) % x7::hundredths_per_day;
    x7::test::TestDevice device(std::string(reinterpret_cast<const char*>(data) + 3, size - 3),
                                clock);
    x7::Console console(device);
    x7::MissionState state;
    x7::play_game(console, state);
    check_line_widths(device.transcript());
    return 0;
}
