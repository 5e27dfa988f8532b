/*
 * Builds a MissionMap from the calls made while a mission runs, each storing the bomber's time and
 * place at that moment. mission_started must come first, as it clears the last map and lays down
 * the first route point, on which the later calls rely. Launches and ends are matched through
 * flying_, which leads from a slot to the threat's index in the map. mission_ended closes the
 * route and hands over the finished map.
 */
#include "recordings/mission_map.hpp"

#include <algorithm>

namespace x7 {

namespace {

MapPoint where(const MissionState& s) {
    return MapPoint{s.mission.time, s.bomber.x, s.bomber.y, s.bomber.altitude};
}

}  // namespace

bool MissionMap::destroyed(int site) const {
    return std::any_of(hits.begin(), hits.end(),
                       [&](const MapHit& hit) { return hit.site == site; });
}

void MissionMapper::mission_started(const MissionState& s) {
    map_ = MissionMap{};
    // missions_ lives outside the map just cleared, so numbering runs on through the game.
    map_.number = ++missions_;
    map_.world = s.world;
    map_.primary_target = s.mission.primary_target;
    // Indices left from the last mission would point into a threat list that is now empty.
    flying_.fill(-1);
    steps_ = 0;
    stride_ = 1;
    add_route_point(where(s));
    map_.events.push_back({MapEvent::Kind::start, 0});
}

void MissionMapper::step_flown(const MissionState& s) { add_route_point(where(s)); }

void MissionMapper::add_route_point(const MapPoint& point) {
    const long long number = steps_++;
    if (number % stride_ != 0) return;
    // For example, points 0 to 1023 fill the route at stride 1. Point 1024 then leaves 0, 2, ...
    // 1022, which is 512 points, doubles the stride to 2 and is itself added. Point 0 survives
    // every thinning, so the route keeps its start.
    if (map_.route.size() == max_route_points) {
        // Keep the points whose number is a multiple of the doubled stride: every second one.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < map_.route.size(); i += 2) map_.route[kept++] = map_.route[i];
        map_.route.resize(kept);
        stride_ *= 2;
        if (number % stride_ != 0) return;
    }
    map_.route.push_back(point);
}

void MissionMapper::threat_launched(const MissionState& s, int site, int slot) {
    if (map_.threats.size() == max_map_threats) {
        ++map_.threats_left_out;
        // Marks the slot as holding no drawn threat, so that its end is passed over too.
        flying_[slot] = -1;
        return;
    }
    MapThreat threat;
    threat.designation = s.threats[slot].designation;
    threat.site = site;
    threat.intercept_time = s.threats[slot].intercept_time;
    threat.launched = where(s);
    // Taken before the push below, the size is the index the new threat will get.
    flying_[slot] = static_cast<int>(map_.threats.size());
    map_.events.push_back({MapEvent::Kind::launch, flying_[slot]});
    map_.threats.push_back(threat);
}

void MissionMapper::threat_ended(const MissionState& s, int slot, ThreatFate fate) {
    const int index = flying_[slot];
    flying_[slot] = -1;
    if (index < 0) return;  // one of those left out
    map_.threats[index].fate = fate;
    map_.threats[index].ended = where(s);
    map_.events.push_back({MapEvent::Kind::threat_end, index});
}

void MissionMapper::complex_destroyed(const MissionState& s, int site) {
    // Only the first hit on a complex is kept, with its event.
    if (map_.destroyed(site)) return;
    map_.events.push_back({MapEvent::Kind::hit, static_cast<int>(map_.hits.size())});
    map_.hits.push_back(MapHit{site, where(s)});
}

void MissionMapper::bomb_dropped(const MissionState& s, int city) {
    map_.drop = MapDrop{city, where(s)};
    map_.events.push_back({MapEvent::Kind::drop, 0});
}

void MissionMapper::mission_ended(const MissionState& s, Outcome ending) {
    map_.ended = true;
    map_.ending = ending;
    map_.end = where(s);
    // The end is where the route stops, also when its step was thinned out or the mission
    // ended between steps (a jink into the ground, a quit).
    const MapPoint& last = map_.route.back();
    if (last.time != map_.end.time || last.x != map_.end.x || last.y != map_.end.y ||
        last.altitude != map_.end.altitude) {
        map_.route.push_back(map_.end);
    }
    map_.events.push_back({MapEvent::Kind::end, 0});
    // Called last, so the receiver sees the end point and end event. It gets a reference to a map
    // that the next mission_started overwrites, so it must copy what it wants to keep.
    if (finished_) finished_(map_);
}

}  // namespace x7
