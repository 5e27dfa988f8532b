/*
 * Shows the title screen and fills the world's site table from a constant list of names and
 * positions. The list counts from 0 but the sites count from 1, since site 0 is the home base.
 */
#include "game/world.hpp"

namespace x7 {

namespace {

// x is km east and y km south of the home base, the axes on which the flight step moves the
// bomber. A row's place in the table sets its site number, so a row inserted among the cities
// would shift every complex after it.
struct SiteRow {
    const char* name;
    float x;
    float y;
};

// The target cities (1 .. 10) and the Soviet defense complexes (11 .. 30). Every name
// begins with a pair of letters of its own, so a two-letter prefix finds one row.
constexpr SiteRow site_rows[site_count] = {
    {"ARKHANGELSK", 8261, 5922}, {"ASTRAKHAN'", 8631, 7947}, {"KIYEV", 7391, 7467},
    {"LENINGRAD", 7661, 6427},   {"MOSKVA", 7956, 6937},     {"MURMANSK", 8056, 5452},
    {"SEVASTO POL", 7506, 8152}, {"SVERDLOVSK", 9311, 6682}, {"VOLGOGRAD", 8331, 7692},
    {"YEREVAN", 8381, 8657},     {"DUBOVKA", 8350, 7650},    {"KHAR'KOV", 8850, 7450},
    {"KONOSHA", 8153, 6325},     {"LIPETSK", 8100, 7210},    {"OCHAMCHIRA", 8060, 8400},
    {"ODESSA", 7230, 8050},      {"ONEGA", 8147, 5976},      {"PECHENGA", 7976, 5410},
    {"PINSK", 7115, 7235},       {"PODOL'SK", 7900, 7010},   {"PSKOV", 7475, 6780},
    {"ROSTO V", 7990, 8010},     {"SARPA", 8515, 7930},      {"SYKTYVKAR", 8825, 6200},
    {"TALLINN", 7060, 6415},     {"TBILISI", 8415, 8435},    {"UKHTA", 8960, 5925},
    {"VINNITSA", 7200, 7585},    {"VYBORG", 7575, 6300},     {"YARAN'SK", 8575, 6740},
};

void print_title(Console& console) {
    for (int i = 0; i < 6; ++i) console.print_line("");
    console.tab_to(9);
    console.print_line("** X-7 BOMBER GAME **");
    console.print_line("");
    console.tab_to(10);
    console.print_line("X7BOMBER, THE 80-COLUMN EDITION");
    console.print_line("");
    console.tab_to(13);
    console.print_line("BY THE X7BOMBER DEVELOPERS");
    console.tab_to(9);
    console.print_line("FREE TO PLAY, SHARE AND CHANGE");
}

}  // namespace

void load_world(Console& console, World& world) {
    console.clear_screen();
    print_title(console);
    // Row i - 1 becomes site i: KIYEV, at index 2, is site 3, and DUBOVKA, at index 10, is site
    // 11, the first complex.
    for (int i = 1; i <= site_count; ++i) {
        const SiteRow& row = site_rows[i - 1];
        world.sites[i] = Site{row.name, row.x, row.y};
    }
    world.sites[0] = Site{"THULE AFB", 0, 0};
}

}  // namespace x7
