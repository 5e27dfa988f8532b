// A fuzz target that plays the whole game on the test device: the first three bytes pick the
// clock reading that seeds every mission, the rest are the keys, read as from a pipe.
//
// Besides what the sanitizers catch, it checks what every game must keep: the game ends once
// the keys are used up (play_game returns), no line of the screen is longer than 80 columns,
// and the same game played again with its missions' maps drawn prints the very same screen,
// each map within its bounds and one whole SVG document.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/game_loop.hpp"
#include "console/console.hpp"
#include "game/mission_state.hpp"
#include "recordings/map_svg.hpp"
#include "recordings/mission_map.hpp"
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

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void check_map(const x7::MissionMap& map) {
    if (map.route.empty() || map.route.size() > x7::max_route_points + 1)
        fail("a route out of bounds");
    if (map.threats.size() > x7::max_map_threats) fail("threats out of bounds");
    const std::string svg = x7::write_map_svg(map, "x7map");
    if (!svg.starts_with("<svg ") || !svg.ends_with("</svg>\n")) fail("a map that is no SVG");
    for (const char* none : {"\"inf", "\"-inf", "\"nan", "-nan", "inf,", "nan,"}) {
        if (svg.find(none) != std::string::npos) fail("a map with a number that is none");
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

    x7::test::TestDevice mapped_device(
        std::string(reinterpret_cast<const char*>(data) + 3, size - 3), clock);
    x7::Console mapped_console(mapped_device);
    x7::MissionState mapped_state;
    x7::MissionMapper mapper(check_map);
    x7::play_game(mapped_console, mapped_state, {}, &mapper);
    if (mapped_device.transcript() != device.transcript()) fail("the maps changed the game");
    return 0;
}
