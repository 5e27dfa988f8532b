// The reports: status, radar with the contact list, navigation data and the search for the
// nearest live complex ahead.
#include "commands/reports.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

constexpr int moskva = 5, onega = 17, pechenga = 18, rosto_v = 22, tbilisi = 26;

TEST(StatusReport, Lines) {
    struct Row {
        float course, speed, altitude, fuel;
        BombState bomb_state;
        int phoenix_left;
        const char* screen;
    };
    const Row rows[] = {
        {123, 4500, 10000, 18500, BombState::not_armed, 6,
         "COURSE 123 T     SPEED 4500 KPH\n"
         "ALTITUDE 10000 M FUEL 18500 KM\n"
         "PRIMARY TARGET: MOSKVA\n"
         " 6 PHOENIX LEFT.\n"},
        // Only the course is rounded down.
        {359.9f, 3375.5f, 12.5f, 0, BombState::armed, 0,
         "COURSE 359 T     SPEED 3375.5 KPH\n"
         "ALTITUDE 12.5 M FUEL 0 KM\n"
         "PRIMARY TARGET: MOSKVA\n"
         " 0 PHOENIX LEFT.\n"},
        // After the release the primary target is gone.
        {0.5f, 4750, 25000, 1234, BombState::released, 3,
         "COURSE 0 T     SPEED 4750 KPH\n"
         "ALTITUDE 25000 M FUEL 1234 KM\n"
         " 3 PHOENIX LEFT.\n"},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.s.bomber.course = m.s.bomber.ordered_course = row.course;
        m.s.bomber.speed = row.speed;
        m.s.bomber.altitude = m.s.bomber.ordered_altitude = row.altitude;
        m.s.bomber.fuel = row.fuel;
        m.s.bomber.bomb_state = row.bomb_state;
        m.s.bomber.phoenix_left = row.phoenix_left;
        m.turn("ST\n");
        EXPECT_EQ(m.output(), turn_head("ST") + row.screen);
    }
}

TEST(RadarReport, NothingInFlight) {
    TestMission m;
    m.turn("RA\n");
    EXPECT_EQ(m.output(), turn_head("RA") + "CONTACTS:\n   NO CONTACTS.\n");
}

TEST(RadarReport, ContactsInSlotOrderBeforeThePromptAndInTheReport) {
    TestMission m;
    m.s.mission.time = 100;
    m.set_slot(2, 25, 300.5f);
    m.set_slot(5, 3, 12);  // due sooner, listed later
    m.draw_next(0);        // a 5 s step: the SAM is then 7 s away
    m.turn("RA\n");
    const std::string contacts =
        "MIG- 25 INTERCEPTS IN 300.5 SECONDS.\n"
        "SAM- 3 INTERCEPTS IN 12 SECONDS.\n";
    EXPECT_EQ(m.output(),
              turn_head("RA", contacts) + "CONTACTS:\n" + contacts + "SAM- 3 IN PHOENIX RANGE.\n");
    // The next turn lists the same threats with the time that is left.
    m.turn("RA\n");
    const std::string next =
        "\x1b)\nMIG- 25 INTERCEPTS IN 295.5 SECONDS.\nSAM- 3 INTERCEPTS IN 7 SECONDS.\nCOMMAND? ";
    EXPECT_EQ(m.output().substr(0, next.size()), next);
}

TEST(NavigationReport, NamedSites) {
    struct Row {
        const char* entry;
        const char* line;
    };
    const Row rows[] = {
        {"moscow", "MOSKVA BEARS 146.3 T RANGE 3528 KM."},
        {"MO", "MOSKVA BEARS 146.3 T RANGE 3528 KM."},
        {"TH", "THULE AFB BEARS 303.6 T RANGE 7211 KM."},
        {"thule", "THULE AFB BEARS 303.6 T RANGE 7211 KM."},
        {"SEBASTOPOL", "SEVASTO POL BEARS 160 T RANGE 4416 KM."},
        {"M", "NOT ON THE MAP."},
        {"", "NOT ON THE MAP."},
        {"XX", "NOT ON THE MAP."},
        {"QU", "NOT ON THE MAP."},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.turn("NA\n" + std::string(row.entry) + "\n");
        EXPECT_EQ(m.output(), turn_head("NA") + "WHERE TO? " + row.entry + "\n" + row.line + "\n")
            << row.entry;
    }
}

TEST(PositionLine, BearingDownToTenthsRangeDownToKilometres) {
    struct Row {
        double east, south;  // the bomber from MOSKVA
        const char* line;
    };
    const Row rows[] = {
        {-0.87266, 1000, "MOSKVA BEARS 0 T RANGE 1000 KM."},     // bearing 0.05
        {0.17453, 1000, "MOSKVA BEARS 359.9 T RANGE 1000 KM."},  // bearing 359.99
        {0, 249.9, "MOSKVA BEARS 0 T RANGE 249 KM."},            // due north
        {-1000, 0, "MOSKVA BEARS 90 T RANGE 1000 KM."},
        {0, -1000, "MOSKVA BEARS 180 T RANGE 1000 KM."},
        {1000, 0, "MOSKVA BEARS 270 T RANGE 1000 KM."},
        {0, 0, "MOSKVA BEARS 90 T RANGE 0 KM."},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.place_near(moskva, row.east, row.south);
        report_site_position(m.console, m.s.world, m.s.bomber, moskva);
        EXPECT_EQ(m.output(), std::string(row.line) + "\n");
    }
}

// The bomber 1000.5 km from PECHENGA, PECHENGA bearing `bearing` from it.
void place_for_bearing(TestMission& m, double bearing) {
    const double radians = bearing * 3.14159265358979 / 180;
    m.place_near(pechenga, -1000.5 * std::sin(radians), 1000.5 * std::cos(radians));
}

TEST(SearchReport, NearestLiveComplexWithin45DegreesOfTheCourse) {
    struct Row {
        double bearing;
        float course;
        std::function<void(TestMission&)> setup;
        const char* line;
    };
    const auto onega_live = [](TestMission& m) {
        m.s.mission.site_status[onega] = SiteStatus::quiet;
    };
    const auto pechenga_announced = [](TestMission& m) {
        m.s.mission.site_status[pechenga] = SiteStatus::announced;
    };
    const auto pechenga_destroyed = [](TestMission& m) {
        m.s.mission.site_status[pechenga] = SiteStatus::destroyed;
    };
    const char* const east = "PECHENGA BEARS 90 T RANGE 1000 KM.";
    const char* const north = "PECHENGA BEARS 0 T RANGE 1000 KM.";
    const char* const none = "NO COMPLEX FOUND.";
    const Row rows[] = {
        {90, 45, {}, east},
        {90, 135, {}, east},
        {90, 44, {}, none},
        {90, 136, {}, none},
        {0, 315, {}, north},
        {0, 314, {}, none},
        {0, 45, {}, north},
        {0, 46, {}, none},
        {340, 10, {}, "PECHENGA BEARS 339.9 T RANGE 1000 KM."},  // d = 330
        {300, 10, {}, none},                                     // d = 290
        {0, 0, pechenga_announced, north},
        {0, 0, pechenga_destroyed, none},
        // ONEGA bears 21.5 from there, 467 km: the nearer one in the sector wins.
        {0, 0, onega_live, "ONEGA BEARS 21.4 T RANGE 466 KM."},
        {0, 340, onega_live, "ONEGA BEARS 21.4 T RANGE 466 KM."},
        {0, 330, onega_live, north},  // ONEGA at d = 308.5 is outside
    };
    for (const Row& row : rows) {
        TestMission m;
        for (int i = target_count + 1; i <= site_count; ++i)
            m.s.mission.site_status[i] = SiteStatus::destroyed;
        m.s.mission.site_status[pechenga] = SiteStatus::quiet;
        m.s.bomber.bomb_state = BombState::released;  // after the report: no bomb-range notices,
        m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;  // and no launches
        if (row.setup) row.setup(m);
        place_for_bearing(m, row.bearing);
        m.s.bomber.course = m.s.bomber.ordered_course = row.course;
        m.turn("SE\n");
        EXPECT_EQ(m.output(), turn_head("SE") + row.line + "\n")
            << "bearing " << row.bearing << " course " << row.course;
    }
}

// ROSTO V (7990, 8010) and TBILISI (8415, 8435) lie 425 km apart on a diagonal, so from any
// point with x + y = 16425 their offsets are (-u, -v) and (-v, -u): the same range, to the
// bit. From (9202.5, 7222.5) both are 1445.79 km away, bearing 236.998 and 213.004, within 45
// degrees of a course of 225; of two complexes equally near, the later one in the table wins.
TEST(SearchReport, OfTwoEquallyNearComplexesTheLaterWins) {
    TestMission m;
    for (int i = target_count + 1; i <= site_count; ++i)
        m.s.mission.site_status[i] = SiteStatus::destroyed;
    m.s.mission.site_status[rosto_v] = m.s.mission.site_status[tbilisi] = SiteStatus::quiet;
    m.s.bomber.bomb_state = BombState::released;
    m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;
    m.place_bomber(9202.5f, 7222.5f);
    m.s.bomber.course = m.s.bomber.ordered_course = 225;
    m.turn("SE\n");
    EXPECT_EQ(m.output(), turn_head("SE") + "TBILISI BEARS 213 T RANGE 1445 KM.\n");
}

// The search takes every complex, the first and the last: each alone, 500 km due north.
TEST(SearchReport, TheFirstAndTheLastComplex) {
    for (const int site : {11, 30}) {
        TestMission m;
        for (int i = target_count + 1; i <= site_count; ++i)
            m.s.mission.site_status[i] = SiteStatus::destroyed;
        m.s.mission.site_status[site] = SiteStatus::quiet;
        m.s.bomber.bomb_state = BombState::released;
        m.s.bomber.altitude = m.s.bomber.ordered_altitude = 0;
        m.place_near(site, 0, 500);
        m.turn("SE\n");
        EXPECT_EQ(m.output(),
                  turn_head("SE") + m.s.world.sites[site].name + " BEARS 0 T RANGE 500 KM.\n");
    }
}

TEST(SearchReport, NeverFindsACity) {
    TestMission m;
    for (int i = target_count + 1; i <= site_count; ++i)
        m.s.mission.site_status[i] = SiteStatus::destroyed;
    m.place_near(moskva, 0, 300);  // MOSKVA straight ahead, 300 km
    m.turn("SE\n");
    const std::string report = turn_head("SE") + "NO COMPLEX FOUND.\n";
    EXPECT_EQ(m.output().substr(0, report.size()), report);
}

}  // namespace
}  // namespace x7::test
