// The debrief map of a mission, as data: the world, the route as flown, each threat from its
// launch to its end, the complexes destroyed, the drop and the ending, gathered from what the
// game tells its observer while the mission runs. Its size is bounded however long the
// mission: the route keeps at most max_route_points points besides its end, the threats
// max_map_threats.
//
// The route is thinned evenly: the start and every step are numbered 0, 1, 2, ...; while
// the route is full, every second point kept is dropped and from then on only every
// (2 × as many) step is kept, so the points kept are those whose number is a multiple of the
// stride, and the mission's end.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "game/mission_observer.hpp"
#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

constexpr std::size_t max_route_points = 1024;
constexpr std::size_t max_map_threats = 500;

// Where the bomber was, and when.
struct MapPoint {
    float time = 0;      // s of mission time
    float x = 0;         // km east of Thule
    float y = 0;         // km south of Thule
    float altitude = 0;  // m
};

struct MapThreat {
    int designation = 0;       // a SAM (1 .. 9) or a MIG (21 .. 33)
    int site = 0;              // the complex that launched it
    float intercept_time = 0;  // s, when it was due at the bomber
    MapPoint launched;         // the bomber at the launch
    ThreatFate fate = ThreatFate::in_flight;
    MapPoint ended;  // the bomber when the threat ended (its burst, or its removal)
};

// A complex destroyed by a Phoenix missile, and the bomber when it was.
struct MapHit {
    int site = 0;
    MapPoint at;
};

// The bomb's release on a city.
struct MapDrop {
    int city = 0;
    MapPoint at;
};

// One thing that happened, in the order the game told it (which is the order of mission
// time): `index` names the threat of a launch or a threat's end, or the hit.
struct MapEvent {
    enum class Kind { start, launch, threat_end, hit, drop, end } kind = Kind::start;
    int index = 0;
};

struct MissionMap {
    int number = 0;  // 1 for the game's first mission
    World world;     // the sites' names and places
    int primary_target = 0;
    std::vector<MapPoint> route;     // the start, the steps kept, and the end
    std::vector<MapThreat> threats;  // in the order launched, at most max_map_threats
    int threats_left_out = 0;        // launched beyond max_map_threats, not drawn
    std::vector<MapHit> hits;        // each complex once, in the order destroyed
    std::optional<MapDrop> drop;
    bool ended = false;  // the mission is over (else it is being flown)
    Outcome ending = Outcome::program_over;
    MapPoint end;                  // the bomber when the mission ended
    std::vector<MapEvent> events;  // every event above, in the order told

    bool destroyed(int site) const;
};

// Builds the map of every mission of a game from the game's observer calls. `finished` is
// called with each mission's map as the mission ends; current() is the mission being flown.
class MissionMapper final : public MissionObserver {
public:
    using MapFinished = std::function<void(const MissionMap&)>;
    explicit MissionMapper(MapFinished finished = {}) : finished_(std::move(finished)) {}

    // The mission being flown, or the last one once it ended; nullptr before the first.
    const MissionMap* current() const { return missions_ == 0 ? nullptr : &map_; }

    void mission_started(const MissionState& s) override;
    void step_flown(const MissionState& s) override;
    void threat_launched(const MissionState& s, int site, int slot) override;
    void threat_ended(const MissionState& s, int slot, ThreatFate fate) override;
    void complex_destroyed(const MissionState& s, int site) override;
    void bomb_dropped(const MissionState& s, int city) override;
    void mission_ended(const MissionState& s, Outcome ending) override;

private:
    void add_route_point(const MapPoint& point);

    MapFinished finished_;
    MissionMap map_;
    int missions_ = 0;
    long long steps_ = 0;   // steps numbered so far in this mission, the start included
    long long stride_ = 1;  // only steps whose number is a multiple of it are kept
    // For each slot, the index in map_.threats of the threat flying in it, or -1.
    std::array<int, threat_slot_count + 1> flying_{};
};

}  // namespace x7
