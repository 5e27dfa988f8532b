// The maps told to the page's host: each mission's map once it ended, and only while a game
// is replayed its map so far, each record the file's whole content.
#include "program/host_maps.hpp"

#include <string>

#include <gtest/gtest.h>

#include "recordings/map_svg.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

struct Told {
    ScratchFolder dir;
    std::string file = dir.path("maps");
    bool replaying = false;
    HostMaps maps{file, [this] { return replaying; }};
    MissionState s;

    void step(float t) {
        s.mission.time = t;
        s.bomber.x = t;
        maps.step_flown(s);
    }
    // The record in the file: its header line, and whether the SVG after it has the length
    // the header gives.
    std::string header() const {
        const std::string record = read_file(file);
        const std::size_t end = record.find('\n');
        if (end == std::string::npos) return "no record: " + record;
        const std::string head = record.substr(0, end);
        const std::size_t length = std::stoul(head.substr(head.rfind(' ') + 1));
        EXPECT_EQ(record.size() - end - 1, length) << head;
        return head.substr(0, head.rfind(' '));
    }
};

TEST(HostMaps, InPlayOnlyTheEndedMapIsTold) {
    Told told;
    told.maps.mission_started(told.s);
    for (int i = 1; i <= 100; ++i) told.step(float(i));
    told.s.threats[10] = {3, 200};
    told.maps.threat_launched(told.s, 11, 10);
    told.maps.gone_live();
    EXPECT_EQ(read_file(told.file), "") << "nothing before the end";
    told.maps.threat_ended(told.s, 10, ThreatFate::in_flight);
    told.maps.mission_ended(told.s, Outcome::program_over);
    EXPECT_EQ(told.header(), "x7map 1 stopped") << "a game stopped in its mission";
    const std::string record = read_file(told.file);
    EXPECT_TRUE(record.substr(record.find('\n') + 1).starts_with("<svg "));
    EXPECT_EQ(told.maps.write_error(), 0);
}

TEST(HostMaps, AReplayedMissionsMapGrowsAndIsHiddenWhenPlayGoesOn) {
    Told told;
    told.replaying = true;
    told.maps.mission_started(told.s);
    EXPECT_EQ(told.header(), "x7map 1 flying");
    const std::string at_start = read_file(told.file);
    for (int i = 1; i < HostMaps::steps_between_maps; ++i) told.step(float(i));
    EXPECT_EQ(read_file(told.file), at_start) << "not told again within the steps between";
    told.step(float(HostMaps::steps_between_maps));
    EXPECT_EQ(told.header(), "x7map 1 flying");
    EXPECT_NE(read_file(told.file), at_start) << "the route grew";
    const std::string grown = read_file(told.file);
    told.maps.bomb_dropped(told.s, 5);  // an event is told at once
    EXPECT_NE(read_file(told.file), grown);

    told.replaying = false;
    told.maps.gone_live();
    EXPECT_EQ(read_file(told.file), "x7map 1 hidden 0\n");
    for (int i = 1; i <= 100; ++i) told.step(float(100 + i));
    EXPECT_EQ(read_file(told.file), "x7map 1 hidden 0\n") << "nothing more in play";
    told.maps.mission_ended(told.s, Outcome::crashed);
    EXPECT_EQ(told.header(), "x7map 1 ended");

    // The next mission, replayed again, is numbered on.
    told.replaying = true;
    told.maps.mission_started(told.s);
    EXPECT_EQ(told.header(), "x7map 2 flying");
}

TEST(HostMaps, ARecordThatCannotBeWrittenIsCounted) {
    Told told;
    HostMaps nowhere(told.dir.path("no/such/folder/maps"), [] { return false; });
    nowhere.mission_started(told.s);
    nowhere.mission_ended(told.s, Outcome::crashed);
    EXPECT_NE(nowhere.write_error(), 0);
}

}  // namespace
}  // namespace x7::test
