// The debrief map held to the game: for recorded games that between them take every fate a
// threat can meet and every ending, the route, the sites' states, the threats' fates and the
// ending drawn in each mission's SVG are what the game itself reported while it was played;
// and the SVG is well-formed XML, as a real parser reads it, and carries its text.
#include "recordings/map_svg.hpp"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/game_loop.hpp"
#include "recordings/map_text.hpp"
#include "recordings/mission_map.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"
#include "tests/support/xml_reading.hpp"

namespace x7::test {
namespace {

// One row of the table the drawing test runs through. The keys and clock are the input play()
// needs, and the rest is what must come out: the listed fates must be among those met, while the
// endings and the two flags must match exactly.
struct RecordedGame {
    const char* what;
    std::string keys;
    long clock;                     // hundredths, as --seed gives them
    std::set<ThreatFate> fates;     // met in the game, among others
    std::set<std::string> endings;  // of its missions
    bool complex_destroyed = false;
    bool drop = false;
};

std::string golden_keys(const std::string& name) {
    return read_file(std::string(X7_TRANSCRIPTS) + "/" + name + ".keys");
}
// Takes what follows the first space of the args file as a decimal number of seconds and gives
// hundredths, so an option followed by 12.34 becomes 1234. Rounding matters, since a product such
// as 0.29 * 100 falls just below 29 in floating point and a plain cast would drop to 28.
long golden_clock(const std::string& name) {
    const std::string args = read_file(std::string(X7_TRANSCRIPTS) + "/" + name + ".args");
    return std::lround(std::stod(args.substr(args.find(' ') + 1)) * 100);
}
// The first `lines` lines of a golden game's keys, then QU and Y.
std::string quit_after(const std::string& name, int lines) {
    const std::string keys = golden_keys(name);
    std::size_t end = 0;
    // Each pass moves end just past the next newline: for "a\nb\nc\n" and two lines it goes 0, 2,
    // 4, and "a\nb\n" is kept. The file must hold at least that many newlines, because npos + 1 is
    // 0 and the search would start again from the top.
    for (int i = 0; i < lines; ++i) end = keys.find('\n', end) + 1;
    return keys.substr(0, end) + "qu\ny\n";
}

std::vector<RecordedGame> recorded_games() {
    using F = ThreatFate;
    // The title test takes the first row by its index and expects a single mission with a landing,
    // so that row must stay first. Rows that stop after the endings leave both flags false.
    return {
        {"a strike, with a Phoenix kill, ECM, evasions and airbursts, and the landing",
         golden_keys("strike_and_return"),
         golden_clock("strike_and_return"),
         {F::phoenix, F::jammed, F::shaken_off, F::burst},
         {"landed"},
         true,
         true},
        {"shot down",
         golden_keys("shot_down"),
         golden_clock("shot_down"),
         {F::burst, F::in_flight},
         {"destroyed"}},
        {"a crash after an airburst",
         golden_keys("crash_after_airburst"),
         golden_clock("crash_after_airburst"),
         {F::burst, F::in_flight},
         {"crashed"}},
        {"empty tanks, twice",
         golden_keys("mission_fuel_again"),
         golden_clock("mission_fuel_again"),
         {},
         {"out_of_fuel"}},
        {"a quit with threats in flight, after a complex destroyed and the drop",
         quit_after("strike_and_return", 24),
         golden_clock("strike_and_return"),
         {F::in_flight},
         {"stopped"},
         true,
         true},
    };
}

// What the game reported of one mission, and its map.
struct PlayedMission {
    std::vector<LoggedEvent> events;  // from its start to its end
    std::string svg;
};

// Plays the same game twice, since play_game is handed one observer at a time: once for the event
// log, once for the mapper. Both runs get the same keys and clock and a fresh device, console and
// state, so the drawn missions can be paired with the logged ones by position.
std::vector<PlayedMission> play(const RecordedGame& game) {
    EventLog log;
    {
        TestDevice device(game.keys, game.clock);
        Console console(device);
        MissionState state;
        play_game(console, state, {}, &log);
    }
    std::vector<std::string> svgs;
    {
        MissionMapper mapper([&](const MissionMap& map) {
            svgs.push_back(write_map_svg(map, "map" + std::to_string(map.number)));
        });
        TestDevice device(game.keys, game.clock);
        Console console(device);
        MissionState state;
        play_game(console, state, {}, &mapper);
    }
    std::vector<PlayedMission> missions;
    for (const LoggedEvent& e : log.events) {
        // A started event opens a new mission and every later event joins the newest one. The log
        // must therefore begin with a started event, as back() on an empty vector is undefined.
        if (e.kind == LoggedEvent::started) missions.emplace_back();
        missions.back().events.push_back(e);
    }
    // An ASSERT cannot be used in a function that returns a value, so a mismatch is only recorded
    // here and the loop below stays within the shorter of the two lists.
    EXPECT_EQ(missions.size(), svgs.size());
    for (std::size_t i = 0; i < missions.size() && i < svgs.size(); ++i) missions[i].svg = svgs[i];
    return missions;
}

std::string km(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(x) + 0.0);  // -0 as 0
    return text;
}

// A problem reported by the reader fails the test with the XPath in the message, but the elements
// found are still returned, so callers check the count before they index.
std::vector<XmlAttributes> select(const std::string& svg, const std::string& xpath,
                                  const std::vector<std::string>& attributes) {
    XmlSelection selection = xml_elements(svg, xpath, attributes);
    EXPECT_EQ(selection.problem, "") << xpath;
    return selection.elements;
}

// ending_name wants a whole map, so a blank one is given just the two fields set here. The name is
// copied into a string that outlives that local map.
std::string ending_of(Outcome ending) {
    MissionMap map;
    map.ended = true;
    map.ending = ending;
    return std::string(ending_name(map));
}

TEST(MapSvg, DrawsWhatTheGameReported) {
    for (const RecordedGame& game : recorded_games()) {
        SCOPED_TRACE(game.what);
        ASSERT_FALSE(game.keys.empty());
        // These gather over all missions of one game and are held against its table row only after
        // the last mission.
        std::set<ThreatFate> fates;
        std::set<std::string> endings;
        bool complex_destroyed = false, drop = false;
        for (const PlayedMission& mission : play(game)) {
            const std::string& svg = mission.svg;
            ASSERT_EQ(xml_problems(svg), "");

            // The route: the start, each step, and the end where no step ended there.
            std::vector<LoggedEvent> points;
            for (const LoggedEvent& e : mission.events) {
                if (e.kind == LoggedEvent::started || e.kind == LoggedEvent::step) {
                    points.push_back(e);
                }
            }
            const LoggedEvent& end = mission.events.back();
            ASSERT_EQ(end.kind, LoggedEvent::mission_over);
            // A mission can end at the very time and place of its last step, and then the route
            // has no extra point. A difference in any one of the four values makes the end a point
            // of its own.
            if (points.back().time != end.time || points.back().x != end.x ||
                points.back().y != end.y || points.back().altitude != end.altitude) {
                points.push_back(end);
            }
            ASSERT_LE(points.size(), max_route_points);  // so none was thinned out
            // A route of n points is drawn as one start marker and n - 1 lines, so three points
            // give a marker and two lines. Each line's far end is renamed to cx and cy, which lets
            // one loop compare the whole route.
            std::vector<XmlAttributes> drawn = select(svg, "//*[@class='route-start']",
                                                      {"cx", "cy", "data-time", "data-altitude"});
            for (XmlAttributes& line :
                 select(svg, "//*[@class='route']", {"x2", "y2", "data-time", "data-altitude"})) {
                drawn.push_back({{"cx", line["x2"]},
                                 {"cy", line["y2"]},
                                 {"data-time", line["data-time"]},
                                 {"data-altitude", line["data-altitude"]}});
            }
            ASSERT_EQ(drawn.size(), points.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(drawn[i]["cx"], km(points[i].x));
                EXPECT_EQ(drawn[i]["cy"], km(points[i].y));
                // Unlike the coordinates, times and altitudes are read back and compared exactly,
                // so the attributes must carry enough digits to restore the same float.
                EXPECT_EQ(std::stof(drawn[i]["data-time"]), points[i].time);
                EXPECT_EQ(std::stof(drawn[i]["data-altitude"]), points[i].altitude);
            }

            // The sites: the primary target, the city bombed, the complexes destroyed.
            const World world = [] {
                TestDevice device;
                Console console(device);
                MissionState s;
                play_game(console, s);  // the world is loaded before the first key
                return s.world;
            }();
            // Kept by name because the SVG marks its sites by name. As sets, they count a complex
            // hit twice only once.
            std::set<std::string> hit, bombed;
            for (const LoggedEvent& e : mission.events) {
                if (e.kind == LoggedEvent::complex_hit) hit.insert(world.sites[e.site].name);
                if (e.kind == LoggedEvent::dropped) bombed.insert(world.sites[e.site].name);
            }
            complex_destroyed |= !hit.empty();
            drop |= !bombed.empty();
            const std::vector<XmlAttributes> complexes =
                select(svg, "//*[@class='site complex']", {"data-site", "data-state"});
            ASSERT_EQ(complexes.size(), std::size_t(complex_count));
            for (const XmlAttributes& c : complexes) {
                EXPECT_EQ(c.at("data-state"), hit.count(c.at("data-site")) ? "destroyed" : "live")
                    << c.at("data-site");
            }
            const std::vector<XmlAttributes> cities =
                select(svg, "//*[@class='site city']", {"data-site", "data-role", "data-state"});
            ASSERT_EQ(cities.size(), std::size_t(target_count));
            // The started event, first in every mission, carries the index of the primary target
            // as its site.
            const std::string primary = world.sites[mission.events.front().site].name;
            for (const XmlAttributes& c : cities) {
                EXPECT_EQ(c.at("data-role"),
                          c.at("data-site") == primary ? "primary" : "alternate");
                EXPECT_EQ(c.at("data-state"),
                          bombed.count(c.at("data-site")) ? "destroyed" : "standing");
            }
            EXPECT_EQ(xml_value(svg, "count(//*[@class='drop'])"), bombed.empty() ? "0" : "1");

            // The threats, in the order launched, each with its complex and its end.
            struct Threat {
                // An end whose kind is not yet ended marks a threat still open. This relies on a
                // default LoggedEvent having some other kind.
                LoggedEvent launch, end;
            };
            std::vector<Threat> threats;
            for (const LoggedEvent& e : mission.events) {
                if (e.kind == LoggedEvent::launched) threats.push_back({e, {}});
                if (e.kind != LoggedEvent::ended) continue;
                for (Threat& t : threats) {
                    // Slots are used again within a mission, so the slot alone does not identify a
                    // threat. If slot 3 launches, ends, launches and ends once more, the second
                    // end passes over the first threat, which already has its own, and goes to the
                    // later one.
                    if (t.launch.slot == e.slot && t.end.kind != LoggedEvent::ended) t.end = e;
                }
            }
            const std::vector<XmlAttributes> lines =
                select(svg, "//*[@class='threat']",
                       {"data-threat", "data-site", "data-fate", "data-launched", "data-ended"});
            ASSERT_EQ(lines.size(), threats.size());
            for (std::size_t i = 0; i < threats.size(); ++i) {
                const Threat& t = threats[i];
                // Threats still flying when the mission stops need an end too; the game reports
                // them as ended with the fate in_flight.
                ASSERT_EQ(t.end.kind, LoggedEvent::ended);
                fates.insert(t.end.fate);
                EXPECT_EQ(lines[i].at("data-threat"), threat_label(t.launch.designation));
                EXPECT_EQ(lines[i].at("data-site"), world.sites[t.launch.site].name);
                EXPECT_EQ(lines[i].at("data-fate"), fate_name(t.end.fate));
                EXPECT_EQ(std::stof(lines[i].at("data-launched")), t.launch.time);
                EXPECT_EQ(std::stof(lines[i].at("data-ended")), t.end.time);
            }

            const std::vector<XmlAttributes> ending =
                select(svg, "//*[@class='ending']", {"data-ending", "data-time"});
            ASSERT_EQ(ending.size(), 1u);
            EXPECT_EQ(ending[0].at("data-ending"), ending_of(end.ending));
            EXPECT_EQ(std::stof(ending[0].at("data-time")), end.time);
            // The name is taken from the drawing, not from the log, so the table's endings are
            // checked against the SVG's own words.
            endings.insert(ending[0].at("data-ending"));
        }
        // The game takes what the table says it takes, so the table covers every case.
        for (ThreatFate fate : game.fates) EXPECT_EQ(fates.count(fate), 1u) << fate_name(fate);
        // Fates beyond those listed are allowed, but the endings must be the same set. Missions
        // that end alike share one entry, which is why a game with empty tanks twice lists
        // out_of_fuel once.
        EXPECT_EQ(endings, game.endings);
        EXPECT_EQ(complex_destroyed, game.complex_destroyed);
        EXPECT_EQ(drop, game.drop);
    }
}

// The picture's name and description for those who cannot see it: the title says how and
// when the mission ended, the description lists its events in time order, one a line.
TEST(MapSvg, TitleAndDescriptionTellTheMission) {
    const RecordedGame game = recorded_games()[0];
    const std::vector<PlayedMission> missions = play(game);
    ASSERT_EQ(missions.size(), 1u);
    const std::string& svg = missions[0].svg;
    // The attribute's whole value is used as one id in the lookups below, so the title and the
    // description must each be named by a single id.
    const std::string labelled = xml_value(svg, "string(/*/@aria-labelledby)");
    const std::string described = xml_value(svg, "string(/*/@aria-describedby)");
    EXPECT_EQ(xml_value(svg, "string(/*/@role)"), "img");
    const std::string title = xml_value(svg, "string(//*[@id='" + labelled + "'])");
    EXPECT_EQ(title, "Mission 1: landed at Thule AFB after " +
                         format_mission_time(missions[0].events.back().time) +
                         "; LENINGRAD destroyed");
    const std::vector<std::string> lines =
        lines_of(xml_value(svg, "string(//*[@id='" + described + "'])"));
    std::size_t told = 0;  // one line for each event, the steps aside
    for (const LoggedEvent& e : missions[0].events) told += e.kind != LoggedEvent::step;
    // The text ends in a newline, after which lines_of gives one more, empty piece: "a\nb\n" makes
    // three. This check also keeps the index told - 1 below within range.
    ASSERT_EQ(lines.size(), told + 1);  // and the description's last line end
    EXPECT_EQ(lines.back(), "");
    EXPECT_TRUE(lines.front().starts_with("0:00:00 Starts at "));
    EXPECT_NE(lines.front().find(" km from Thule, "), std::string::npos);
    EXPECT_TRUE(lines[told - 1].starts_with(format_mission_time(missions[0].events.back().time) +
                                            " Turns for home at "));
    // The first seven characters are the time as h:mm:ss. At that fixed width text order is time
    // order, which holds while the hours have one digit; events at the same second may follow each
    // other.
    for (std::size_t i = 1; i < told; ++i)
        EXPECT_LE(lines[i - 1].substr(0, 7), lines[i].substr(0, 7));
}

}  // namespace
}  // namespace x7::test
