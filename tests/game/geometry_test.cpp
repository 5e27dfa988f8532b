// Range and bearing from the bomber to a site, and the lookup of a site by its prefix.
#include "game/geometry.hpp"

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

TEST(MapGeometry, WorkedExamplesOfBearingAndRange) {
    struct Row {
        float bomber_x, bomber_y, site_x, site_y;
        double bearing, bearing_within, range, range_within;
    };
    // Bearings use 3.1415: north-east is 45.0013, not 45. The axes come out exactly.
    const Row rows[] = {
        {6000, 4000, 0, 0, 303.69, 0.005, 7211.10, 0.005},
        {6000, 4000, 7956, 6937, 146.34, 0.005, 3528.73, 0.005},
        {8000, 6000, 8000, 5000, 0, 0, 1000, 0},    // due north
        {8000, 6000, 9000, 6000, 90, 0, 1000, 0},   // due east
        {8000, 6000, 8000, 7000, 180, 0, 1000, 0},  // due south
        {8000, 6000, 7000, 6000, 270, 0, 1000, 0},  // due west
        {8000, 6000, 9000, 5000, 45.0013, 0.00005, 1414.21, 0.005},
        {8000, 6000, 7000, 5000, 314.9987, 0.00005, 1414.21, 0.005},
        {8000, 6000, 8000, 6000, 90, 0, 0, 0},  // on the site itself
        // Half a kilometre off: west, north-west, south-east.
        {8000, 6000, 7999.5f, 6000, 270, 0, 0.5, 0},
        {8000, 6000, 7999.5f, 5999.5f, 314.9987, 0.00005, 0.7071, 0.00005},
        {8000, 6000, 8000.5f, 6000.5f, 134.9987, 0.00005, 0.7071, 0.00005},
    };
    TestMission m;
    for (const Row& row : rows) {
        m.place_bomber(row.bomber_x, row.bomber_y);
        m.s.world.sites[1].x = row.site_x;
        m.s.world.sites[1].y = row.site_y;
        SCOPED_TRACE(testing::Message() << "site at " << row.site_x << "," << row.site_y << " from "
                                        << row.bomber_x << "," << row.bomber_y);
        EXPECT_NEAR(compute_site_bearing(m.s.bomber, m.s.world.sites[1]), row.bearing,
                    row.bearing_within);
        EXPECT_NEAR(compute_site_range(m.s.bomber, m.s.world.sites[1]), row.range,
                    row.range_within);
    }
}

TEST(SiteLookup, EveryPrefixFindsItsOwnRow) {
    TestMission m;
    for (int site = 0; site <= site_count; ++site) {
        const std::string prefix = m.s.world.sites[site].name.substr(0, 2);
        EXPECT_EQ(find_site_by_prefix(m.s.world, prefix), site) << prefix;
    }
}

TEST(SiteLookup, KeysAndWhatTheyFind) {
    struct Row {
        const char* key;
        int site;
    };
    const Row rows[] = {
        {"SE", 7}, {"AR", 1}, {"TH", 0}, {"YA", 30}, {"XX", -1}, {"mo", -1}, {"Mo", -1},
    };
    TestMission m;
    for (const Row& row : rows) {
        EXPECT_EQ(find_site_by_prefix(m.s.world, row.key), row.site) << row.key;
    }
    EXPECT_EQ(m.s.world.sites[7].name, "SEVASTO POL");
    EXPECT_EQ(m.s.world.sites[1].name, "ARKHANGELSK");
    EXPECT_EQ(m.s.world.sites[0].name, "THULE AFB");
}

// NA, PH and BO name a site by two letters, so no two sites may share them: a site added
// with a taken pair would hide the one before it.
TEST(SiteLookup, EverySiteIsFoundByItsOwnFirstTwoLetters) {
    TestMission m;
    for (int i = 0; i <= site_count; ++i) {
        EXPECT_EQ(find_site_by_prefix(m.s.world, m.s.world.sites[i].name.substr(0, 2)), i)
            << m.s.world.sites[i].name;
    }
}

}  // namespace
}  // namespace x7::test
