// The sites' reactions: bomb-range and Phoenix-range notices, the launch chance, launches
// into the threat slots, and the test for the way home.
#include "sim/sites.hpp"

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/geometry.hpp"
#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

constexpr SiteStatus quiet = SiteStatus::quiet, announced = SiteStatus::announced,
                     destroyed = SiteStatus::destroyed;
constexpr int moskva = 5, pechenga = 18, pinsk = 19;

// Generator states whose two draws make the next launch the SAM 4 (.4223 not above .5: a
// SAM; .4084 x 9 + 1 rounded down: 4) or the MIG 25 (.7641: a MIG; .3576 x 7 rounded down,
// twice, plus 21: 25).
constexpr std::uint32_t sam_4 = 0x20, mig_25 = 0;

// A complex 437 km away, a bomber at 4500 KPH: the closing speed and the time to intercept
// for the SAM (6500 KPH) and the MIG (5000 KPH) by the relative bearing.
TEST(Launch, WorkedExamplesOfTheInterceptTime) {
    enum Where { north, east, south };
    struct Row {
        bool sam;
        Where where;
        float course;
        double closing_speed;
        float after;
    };
    const Row rows[] = {
        {true, north, 0, 6500, 243},  // exactly head-on: the bomber's motion left out
        {true, east, 0, 4690.21, 336},    {true, south, 0, 2000, 787},
        {true, north, 0.001f, 2000, 787},  // just off head-on
        {false, north, 0, 5000, 315},     {false, east, 0, 2179.24, 722},
        {false, south, 0, 500, 3147},
    };
    for (const Row& row : rows) {
        TestMission m;
        // The bomber 437 km south of, west of, or north of PINSK.
        if (row.where == north) m.place_near(pinsk, 0, 437);
        if (row.where == east) m.place_near(pinsk, -437, 0);
        if (row.where == south) m.place_near(pinsk, 0, -437);
        m.s.bomber.course = m.s.bomber.ordered_course = row.course;
        m.s.mission.time = 1000;
        m.set_state(row.sam ? sam_4 : mig_25);
        EXPECT_TRUE(launch_threat(m.console, m.s, pinsk));
        SCOPED_TRACE(testing::Message()
                     << (row.sam ? "SAM " : "MIG ") << row.where << " course " << row.course);
        EXPECT_EQ(m.output(),
                  row.sam ? "PINSK LAUNCHES A SAM- 4 .\n" : "PINSK LAUNCHES A MIG- 25 .\n");
        EXPECT_EQ(m.s.threats[10].designation, row.sam ? 4 : 25);
        EXPECT_EQ(m.s.threats[10].intercept_time, 1000 + row.after);
        const float bearing = compute_site_bearing(m.s.bomber, m.s.world.sites[pinsk]);
        EXPECT_NEAR(closing_speed(m.s.bomber, bearing, row.sam ? 6500 : 5000), row.closing_speed,
                    0.005);
    }
}

TEST(Launch, TakesTheHighestFreeSlotAndNothingWhenAllAreTaken) {
    TestMission m;
    m.place_near(pinsk, 0, 437);
    m.s.threats[10].designation = 7;
    m.s.threats[8].designation = 9;
    m.set_state(mig_25);
    launch_threat(m.console, m.s, pinsk);
    EXPECT_EQ(m.s.threats[9].designation, 25);
    EXPECT_EQ(m.s.threats[10].designation, 7);

    for (int i = 1; i <= threat_slot_count; ++i) m.s.threats[i] = {3, 5000};
    m.clear_output();
    const std::uint32_t state = m.generator().state();
    EXPECT_FALSE(launch_threat(m.console, m.s, pinsk));
    EXPECT_EQ(m.output(), "");
    EXPECT_EQ(m.generator().state(), state);
    for (int i = 1; i <= threat_slot_count; ++i) EXPECT_EQ(m.s.threats[i].intercept_time, 5000);
}

// The type's draw is a SAM when it is not above .5, exactly .5 included; the draw after it,
// .2641, makes it SAM 3.
TEST(Launch, ADrawOfOneHalfIsASam) {
    TestMission m;
    m.place_near(pinsk, 0, 437);
    m.draw_next(draw_values / 2);
    EXPECT_TRUE(launch_threat(m.console, m.s, pinsk));
    EXPECT_EQ(m.output(), "PINSK LAUNCHES A SAM- 3 .\n");
    EXPECT_EQ(m.s.threats[10].designation, 3);
}

TEST(Launch, TwoComplexesLaunchIntoSlotsTenThenNine) {
    TestMission m;
    m.place_bomber(8900, 5700);       // SYKTYVKAR 505 km, UKHTA 233 km, every other complex beyond
    m.s.bomber.detection_factor = 3;  // armed: every complex in reach launches
    m.s.mission.time = 500;
    // .8761 SYKTYVKAR launches (its chance is above 1), .4355 a SAM, .3819 number 4; .1067
    // UKHTA launches, .9273 a MIG, .4180 number 25.
    m.set_state(0x16c);
    EXPECT_TRUE(scan_defense_complexes(m.console, m.s, 100));
    EXPECT_EQ(m.output(), "SYKTYVKAR LAUNCHES A SAM- 4 .\nUKHTA LAUNCHES A MIG- 25 .\n");
    EXPECT_EQ(m.s.threats[10].designation, 4);
    EXPECT_EQ(m.s.threats[9].designation, 25);
    EXPECT_GT(m.s.threats[10].intercept_time, 500);
    EXPECT_GT(m.s.threats[9].intercept_time, 500);
}

// p = altitude^0.125 x detection_factor x dt / 300, and a launch when the draw is not above
// it. PECHENGA is the one complex within reach, 400 km away.
TEST(LaunchChance, DrawAgainstTheEighthRootOfTheAltitude) {
    const double p = std::pow(10000.0, 0.125) * double(0.3f) * 100 / 300;  // 0.3162
    const float armed = static_cast<float>(double(0.3f) * 10);
    struct Row {
        float altitude, detection, dt;
        std::uint32_t draw;
        bool launches;
    };
    const Row rows[] = {
        {10000, 0.3f, 100, draw_at(p), true},
        {10000, 0.3f, 100, draw_at(p) + 1, false},
        {10000, armed, 100, last_draw, true},  // p = 3.16: certain
        {10000, armed, 32, last_draw, true},   // still above 1
        {10000, 0.3f, 0, 1, false},            // a step of length 0
        {0, 0.3f, 100, 0, true},               // at 0 m p is 0, and a draw of 0 is not above it
        {0, 0.3f, 100, 1, false},
    };
    EXPECT_NEAR(p, 0.3162, 0.00005);
    for (const Row& row : rows) {
        TestMission m;
        m.place_near(pechenga, 0, -400);
        m.s.bomber.altitude = row.altitude;
        m.s.bomber.detection_factor = row.detection;
        m.draw_next(row.draw);
        EXPECT_EQ(scan_defense_complexes(m.console, m.s, row.dt), row.launches);
        SCOPED_TRACE(testing::Message() << "draw " << row.draw << " dt " << row.dt);
        EXPECT_EQ(m.s.threats[10].designation != 0, row.launches);
        EXPECT_EQ(m.output().rfind("PECHENGA LAUNCHES A ", 0) == 0, row.launches);
        if (!row.launches) {
            EXPECT_EQ(m.output(), "");
        }
    }
}

TEST(SiteNotices, TargetCitiesComeIntoAndGoOutOfBombRange) {
    struct Row {
        float range;
        SiteStatus status_before;
        const char* screen;
        SiteStatus status_after;
        bool stop;
    };
    const Row rows[] = {
        {250, quiet, "MOSKVA IN BOMB RANGE.\nMOSKVA NO LONGER IN BOMB RANGE.\n", quiet, true},
        {249, quiet, "MOSKVA IN BOMB RANGE.\n", announced, true},
        {249, announced, "", announced, false},
        {251, announced, "MOSKVA NO LONGER IN BOMB RANGE.\n", quiet, false},
        {251, quiet, "", quiet, false},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.place_near(moskva, 0, -row.range);  // due north of the city
        m.s.mission.site_status[moskva] = row.status_before;
        const bool stop = scan_target_cities(m.console, m.s.world, m.s.bomber, m.s.mission);
        EXPECT_EQ(m.output(), row.screen)
            << row.range << " " << static_cast<int>(row.status_before);
        EXPECT_EQ(m.s.mission.site_status[moskva], row.status_after);
        EXPECT_EQ(stop, row.stop);
    }
}

TEST(SiteNotices, DefenseComplexesComeIntoAndGoOutOfPhoenixRange) {
    struct Row {
        float range;
        int phoenix_left;
        SiteStatus status_before;
        const char* screen;
        SiteStatus status_after;
        bool stop;
        int draws;  // the launch test's, when the complex is considered
    };
    const Row rows[] = {
        {200, 6, quiet, "PECHENGA BASE IN PHOENIX RANGE.\nPECHENGA BASE OUT OF MISSILE RANGE.\n",
         quiet, true, 1},
        {180, 6, quiet, "PECHENGA BASE IN PHOENIX RANGE.\n", announced, true, 1},
        {180, 6, announced, "", announced, false, 1},
        {180, 0, quiet, "", quiet, false, 1},  // no missile left: not announced
        {250, 0, announced, "PECHENGA BASE OUT OF MISSILE RANGE.\n", quiet, false, 1},
        {750, 6, announced, "PECHENGA BASE OUT OF MISSILE RANGE.\n", quiet, false, 1},
        {750.1f, 6, announced, "", announced, false, 0},  // not considered at all
        {180, 6, destroyed, "", destroyed, false, 0},     // destroyed
    };
    for (const Row& row : rows) {
        TestMission m;
        m.place_near(pechenga, 0, -row.range);  // due north: ONEGA stays beyond 750 km
        m.s.bomber.altitude = 0;                // p = 0: no launch
        m.s.bomber.phoenix_left = row.phoenix_left;
        m.s.mission.site_status[pechenga] = row.status_before;
        m.set_state(327680);
        const bool stop = scan_defense_complexes(m.console, m.s, 20);
        SCOPED_TRACE(testing::Message()
                     << row.range << " km, status " << static_cast<int>(row.status_before));
        EXPECT_EQ(m.output(), row.screen);
        EXPECT_EQ(m.s.mission.site_status[pechenga], row.status_after);
        EXPECT_EQ(stop, row.stop);
        RandomGenerator g;
        for (int i = 0; i < row.draws; ++i) g.random_unit();
        EXPECT_EQ(m.generator().state(), g.state());
    }
}

// A complex exactly 750 km away along either axis is considered: its out-of-range notice
// comes, and its launch test draws. PECHENGA is the only complex within reach of both points.
TEST(SiteNotices, AComplex750KmAwayAlongEitherAxis) {
    for (const double west : {0.0, 750.0}) {
        TestMission m;
        m.place_near(pechenga, -west, west == 0 ? -750 : 0);
        m.s.bomber.altitude = 0;  // p = 0: no launch
        m.s.mission.site_status[pechenga] = announced;
        m.set_state(327680);
        scan_defense_complexes(m.console, m.s, 20);
        SCOPED_TRACE(west);
        EXPECT_EQ(m.output(), "PECHENGA BASE OUT OF MISSILE RANGE.\n");
        EXPECT_EQ(m.generator().state(), 11837123u);  // one draw from 327680
    }
}

// Each pass takes every site of its kind, the first and the last, and no other: the bomber on
// each site in turn, with what lies within 250 km (cities) and 200 km (complexes) of it.
TEST(SiteNotices, EveryCityAndEveryComplexAndNoOtherSite) {
    struct Row {
        int site;
        const char* cities;
        const char* complexes;
    };
    const Row rows[] = {
        {0, "", ""},  // THULE AFB is neither
        {1, "ARKHANGELSK IN BOMB RANGE.\n", "ONEGA BASE IN PHOENIX RANGE.\n"},
        {10, "YEREVAN IN BOMB RANGE.\n", ""},
        {11, "VOLGOGRAD IN BOMB RANGE.\n", "DUBOVKA BASE IN PHOENIX RANGE.\n"},
        {30, "", "YARAN'SK BASE IN PHOENIX RANGE.\n"},
    };
    for (const Row& row : rows) {
        TestMission m;
        m.place_near(row.site, 0, 0);
        m.s.bomber.altitude = 0;  // p = 0: no launch
        m.set_state(327680);
        SCOPED_TRACE(row.site);
        scan_target_cities(m.console, m.s.world, m.s.bomber, m.s.mission);
        EXPECT_EQ(m.output(), row.cities);
        m.clear_output();
        scan_defense_complexes(m.console, m.s, 20);
        EXPECT_EQ(m.output(), row.complexes);
    }
}

TEST(ReturnToBase, HeadingHomeLateAndNearEnough) {
    struct Row {
        float bomber_x, bomber_y, course, time;
        bool holds;
    };
    const float k = 6000 / 7211.1026f;  // 6000 km out along the bearing 303.69 to home
    const Row rows[] = {
        {6000 * k, 4000 * k, 300, 2500, true},
        {6000 * k, 4000 * k, 300, 2000, false},  // not late enough
        {6000 * k, 4000 * k, 300, 2000.5f, true},
        {4800, 3600, 300, 2500, true},   // 6000 km, bearing 306.87
        {5200, 3900, 300, 2500, false},  // exactly 6500 km
        {0, 5000, 29.9f, 2500, true},    // home due north
        {0, 5000, 30, 2500, false},      // d exactly 30
        {0, 5000, 330, 2500, false},     // d exactly 330
        {0, 5000, 330.1f, 2500, true},
        {5000, 0, 300, 2500, false},  // home due west: d exactly 30
        {5000, 0, 299, 2500, true},
        {5000, 0, 90, 2500, false},          // flying away
        {1710.1f, 4698.46f, 5, 2500, true},  // home bears 340: d = 335
    };
    for (const Row& row : rows) {
        TestMission m;
        m.place_bomber(row.bomber_x, row.bomber_y);
        m.s.bomber.course = m.s.bomber.ordered_course = row.course;
        m.s.mission.time = row.time;
        EXPECT_EQ(check_return_to_base(m.s.world, m.s.bomber, m.s.mission), row.holds)
            << row.bomber_x << "," << row.bomber_y << " course " << row.course << " at "
            << row.time;
    }
}

}  // namespace
}  // namespace x7::test
