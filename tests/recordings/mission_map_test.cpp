// The map's data as the observer calls build it: a route of bounded size however long the
// mission, evenly thinned and always with its start and its end; at most max_map_threats
// threats, those beyond counted; each complex destroyed once; the events in the order told.
#include "recordings/mission_map.hpp"

#include <gtest/gtest.h>

namespace x7::test {
namespace {

struct Flight {
    MissionState s;
    std::vector<MissionMap> finished;
    MissionMapper mapper{[this](const MissionMap& map) { finished.push_back(map); }};

    Flight() { mapper.mission_started(s); }
    // A step to mission time t, at (t, -t) km.
    void step(float t) {
        s.mission.time = t;
        s.bomber.x = t;
        s.bomber.y = -t;
        s.bomber.altitude = t / 2;
        mapper.step_flown(s);
    }
};

TEST(MissionMap, ARouteOfAnyLengthIsThinnedEvenlyAndKeepsItsEnds) {
    for (int steps : {10, 1023, 1024, 1025, 5000, 100000}) {
        SCOPED_TRACE(steps);
        Flight flight;
        for (int i = 1; i <= steps; ++i) flight.step(float(i));
        flight.s.mission.time = float(steps) + 0.5f;  // ended between steps
        flight.mapper.mission_ended(flight.s, Outcome::program_over);
        ASSERT_EQ(flight.finished.size(), 1u);
        const std::vector<MapPoint>& route = flight.finished[0].route;
        ASSERT_LE(route.size(), max_route_points + 1);
        EXPECT_GE(route.size(), std::min<std::size_t>(steps + 2, max_route_points / 2));
        EXPECT_EQ(route.front().time, 0);
        EXPECT_EQ(route.back().time, float(steps) + 0.5f);
        // The kept steps stand an equal number of steps apart, from the start on.
        const float stride = route.size() > 2 ? route[1].time : 1;
        for (std::size_t i = 0; i + 1 < route.size(); ++i) {
            EXPECT_EQ(route[i].time, float(i) * stride) << i;
            EXPECT_EQ(route[i].x, route[i].time);
            EXPECT_EQ(route[i].altitude, route[i].time / 2);
        }
        if (steps < int(max_route_points)) {
            EXPECT_EQ(stride, 1);
        }
    }
}

TEST(MissionMap, ThreatsBeyondTheBoundAreCountedAndTheirEndsIgnored) {
    Flight flight;
    constexpr int launched = int(max_map_threats) + 7;
    for (int i = 0; i < launched; ++i) {
        const int slot = 1 + i % threat_slot_count;
        flight.s.threats[slot] = {3, float(i + 100)};
        flight.mapper.threat_launched(flight.s, 11 + i % complex_count, slot);
        flight.s.mission.time = float(i);
        flight.mapper.threat_ended(flight.s, slot, ThreatFate::jammed);
    }
    // One more is still in flight at the end, in slot 4, launched beyond the bound.
    flight.mapper.threat_launched(flight.s, 12, 4);
    flight.mapper.threat_ended(flight.s, 4, ThreatFate::in_flight);
    flight.mapper.mission_ended(flight.s, Outcome::crashed);
    const MissionMap& map = flight.finished.at(0);
    ASSERT_EQ(map.threats.size(), max_map_threats);
    EXPECT_EQ(map.threats_left_out, launched - int(max_map_threats) + 1);
    for (std::size_t i = 0; i < map.threats.size(); ++i) {
        EXPECT_EQ(map.threats[i].site, 11 + int(i) % complex_count);
        EXPECT_EQ(map.threats[i].fate, ThreatFate::jammed);
        EXPECT_EQ(map.threats[i].ended.time, float(i));
        EXPECT_EQ(map.threats[i].intercept_time, float(i + 100));
    }
}

TEST(MissionMap, EventsInTheOrderToldAndEachComplexOnce) {
    Flight flight;
    flight.s.threats[10] = {25, 300};
    flight.mapper.threat_launched(flight.s, 14, 10);
    flight.step(100);
    flight.mapper.complex_destroyed(flight.s, 14);
    flight.mapper.complex_destroyed(flight.s, 14);  // hit again: already destroyed
    flight.mapper.threat_ended(flight.s, 10, ThreatFate::phoenix);
    flight.mapper.bomb_dropped(flight.s, 5);
    flight.mapper.mission_ended(flight.s, Outcome::returned_home);
    const MissionMap& map = flight.finished.at(0);
    using K = MapEvent::Kind;
    std::vector<K> kinds;
    for (const MapEvent& e : map.events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::start, K::launch, K::hit, K::threat_end, K::drop, K::end}));
    ASSERT_EQ(map.hits.size(), 1u);
    EXPECT_TRUE(map.destroyed(14));
    EXPECT_FALSE(map.destroyed(15));
    EXPECT_EQ(map.hits[0].at.time, 100);
    EXPECT_EQ(map.drop->city, 5);
    EXPECT_EQ(map.route.size(), 2u);  // the end is the last step's place: not again

    // The next mission starts afresh, numbered on.
    flight.mapper.mission_started(flight.s);
    ASSERT_NE(flight.mapper.current(), nullptr);
    EXPECT_EQ(flight.mapper.current()->number, 2);
    EXPECT_TRUE(flight.mapper.current()->threats.empty());
    EXPECT_FALSE(flight.mapper.current()->ended);
}

}  // namespace
}  // namespace x7::test
