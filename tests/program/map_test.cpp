// --replay FILE --map OUT.svg: the map of each mission of a recorded game, the first into
// OUT.svg and each later one into a file of its own, never over a file that exists.
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "commands/game_loop.hpp"
#include "program/silent_replays.hpp"
#include "recordings/map_svg.hpp"
#include "recordings/mission_map.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"
#include "tests/support/xml_reading.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;

// The golden game NAME recorded by the program into `path`.
void record_golden(const std::string& name, long seed, const std::string& path) {
    const std::string keys = read_file(X7_TRANSCRIPTS "/" + name + ".keys");
    const PipedRun run =
        run_piped({binary, "--seed", std::to_string(seed), "--record", path}, keys);
    ASSERT_EQ(run.ending.exit_code, 0) << run.err;
}

// The maps of the same game drawn in this process, from the same keys and seed.
std::vector<std::string> maps_in_process(const std::string& name, long seed) {
    std::vector<std::string> svgs;
    MissionMapper mapper([&](const MissionMap& map) {
        svgs.push_back(write_map_svg(map, "x7map" + std::to_string(map.number)));
    });
    TestDevice device(read_file(X7_TRANSCRIPTS "/" + name + ".keys"), seed * 100);
    Console console(device);
    MissionState state;
    play_game(console, state, {}, &mapper);
    return svgs;
}

PipedRun draw(const std::string& recording, const std::string& map) {
    return run_piped({binary, "--replay", recording, "--map", map}, "");
}

TEST(Map, EachMissionOfARecordedGameIntoAFileOfItsOwn) {
    ScratchFolder dir;
    record_golden("mission_fuel_again", 93, dir.path("game.x7rec"));
    const PipedRun run = draw(dir.path("game.x7rec"), dir.path("game.svg"));
    EXPECT_EQ(run.ending.exit_code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> expected = maps_in_process("mission_fuel_again", 93);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(read_file(dir.path("game.svg")), expected[0]);
    EXPECT_EQ(read_file(dir.path("game-2.svg")), expected[1]);
    EXPECT_EQ(::access(dir.path("game-3.svg").c_str(), F_OK), -1);
    for (const std::string& svg : expected) EXPECT_EQ(xml_problems(svg), "");
    EXPECT_EQ(xml_value(expected[1], "string(/*/*[local-name()='title'])").substr(0, 11),
              "Mission 2: ");
}

TEST(Map, NeverReplacesAFile) {
    ScratchFolder dir;
    record_golden("mission_fuel_again", 93, dir.path("game.x7rec"));
    // The first map's file is refused before anything is played.
    write_file(dir.path("game.svg"), "mine");
    const PipedRun first = draw(dir.path("game.x7rec"), dir.path("game.svg"));
    EXPECT_EQ(first.ending.exit_code, 2);
    EXPECT_NE(first.err.find("game.svg' exists"), std::string::npos) << first.err;
    EXPECT_EQ(read_file(dir.path("game.svg")), "mine");
    EXPECT_EQ(::access(dir.path("game-2.svg").c_str(), F_OK), -1);

    // A later one is refused as its mission ends, after the maps before it.
    write_file(dir.path("later-2.svg"), "mine");
    const PipedRun later = draw(dir.path("game.x7rec"), dir.path("later.svg"));
    EXPECT_EQ(later.ending.exit_code, 1);
    EXPECT_NE(later.err.find("later-2.svg' exists"), std::string::npos) << later.err;
    EXPECT_EQ(read_file(dir.path("later.svg")), maps_in_process("mission_fuel_again", 93)[0]);
    EXPECT_EQ(read_file(dir.path("later-2.svg")), "mine");
}

// A map that the disk cannot hold whole is removed, not left as a part of a picture that
// no viewer opens; the failure is told.
TEST(Map, AMapTheDiskCannotHoldLeavesNoFile) {
    ScratchFolder dir;
    record_golden("mission_fuel_again", 93, dir.path("game.x7rec"));
    const std::string map = dir.path("game.svg");
    const PipedRun run = run_piped({"/bin/sh", "-c", R"(ulimit -f 8 && exec "$@")", "sh", binary,
                                    "--replay", dir.path("game.x7rec"), "--map", map},
                                   "");
    EXPECT_EQ(run.ending.exit_code, 1);
    EXPECT_EQ(run.err, "x7bomber: writing the map '" + map +
                           "' failed: File too large (no file was left)\n");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"game.x7rec"});
}

TEST(Map, ARecordingWithNoMissionGivesNoMap) {
    ScratchFolder dir;
    const PipedRun recorded = run_piped({binary, "--record", dir.path("title.x7rec")}, "");
    ASSERT_EQ(recorded.ending.exit_code, 0);
    const PipedRun run = draw(dir.path("title.x7rec"), dir.path("none.svg"));
    EXPECT_EQ(run.ending.exit_code, 1);
    EXPECT_NE(run.err.find("holds no mission"), std::string::npos) << run.err;
    EXPECT_EQ(::access(dir.path("none.svg").c_str(), F_OK), -1);
}

TEST(Map, ALaterMissionsFileHasItsNumberBeforeTheExtension) {
    struct Case {
        const char* path;
        int mission;
        const char* file;
    };
    const Case cases[] = {
        {"game.svg", 1, "game.svg"},
        {"game.svg", 2, "game-2.svg"},
        {"maps/a.b.svg", 12, "maps/a.b-12.svg"},
        {"map", 3, "map-3"},
        {".svg", 2, ".svg-2"},
        {"old.d/map", 2, "old.d/map-2"},
        {"old.d/.map", 2, "old.d/.map-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(mission_map_path(c.path, c.mission), c.file) << c.path;
}

}  // namespace
}  // namespace x7::test
