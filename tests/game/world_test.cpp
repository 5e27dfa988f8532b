// The world as the rules give it: the home base and the thirty sites, each with its name and
// its place on the map, in the order of their indexes.
#include "game/world.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_device.hpp"

namespace x7::test {
namespace {

TEST(World, TheSiteTable) {
    struct Row {
        const char* name;
        float x, y;  // km east and south of the home base
    };
    const Row rows[site_count + 1] = {
        {"THULE AFB", 0, 0},        {"ARKHANGELSK", 8261, 5922}, {"ASTRAKHAN'", 8631, 7947},
        {"KIYEV", 7391, 7467},      {"LENINGRAD", 7661, 6427},   {"MOSKVA", 7956, 6937},
        {"MURMANSK", 8056, 5452},   {"SEVASTO POL", 7506, 8152}, {"SVERDLOVSK", 9311, 6682},
        {"VOLGOGRAD", 8331, 7692},  {"YEREVAN", 8381, 8657},     {"DUBOVKA", 8350, 7650},
        {"KHAR'KOV", 8850, 7450},   {"KONOSHA", 8153, 6325},     {"LIPETSK", 8100, 7210},
        {"OCHAMCHIRA", 8060, 8400}, {"ODESSA", 7230, 8050},      {"ONEGA", 8147, 5976},
        {"PECHENGA", 7976, 5410},   {"PINSK", 7115, 7235},       {"PODOL'SK", 7900, 7010},
        {"PSKOV", 7475, 6780},      {"ROSTO V", 7990, 8010},     {"SARPA", 8515, 7930},
        {"SYKTYVKAR", 8825, 6200},  {"TALLINN", 7060, 6415},     {"TBILISI", 8415, 8435},
        {"UKHTA", 8960, 5925},      {"VINNITSA", 7200, 7585},    {"VYBORG", 7575, 6300},
        {"YARAN'SK", 8575, 6740},
    };
    TestDevice device("", 0);
    Console console(device);
    World world;
    load_world(console, world);
    for (int i = 0; i <= site_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(world.sites[i].name, rows[i].name);
        EXPECT_EQ(world.sites[i].x, rows[i].x);
        EXPECT_EQ(world.sites[i].y, rows[i].y);
    }
}

}  // namespace
}  // namespace x7::test
