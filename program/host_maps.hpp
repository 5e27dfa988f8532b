// The maps told to the page's host. Built for WebAssembly, the program writes each mission's
// map into the file the host names in X7_MAP_FILE, one record at a time, each record the
// file's whole content (the file is emptied before it), so that the host, told of each piece
// written, has the latest map of the mission at hand:
//
//   x7map 2 ended 48213\n<svg ...>...</svg>\n    mission 2's map once the mission ended
//   x7map 4 stopped 40112\n<svg ...>...</svg>\n  mission 4's map when the game stopped in it
//   x7map 3 flying 30110\n<svg ...>...</svg>\n   mission 3's map so far, while it is replayed
//   x7map 3 hidden 0\n                          the map so far is to be shown no more
//
// The number after the state is the count of bytes of SVG that follow the header's line. A
// mission's map so far is told only while a recorded game is replayed, never in play, since
// it shows what the game hides; when the replay goes live mid-mission, it is hidden. A game
// stopped in a mission (a quit, Ctrl-C) may go on from before the stop: the host decides
// whether its map may be shown.
#pragma once

#include <functional>
#include <string>

#include "recordings/mission_map.hpp"

namespace x7 {

// The file the page's host names for the maps in X7_MAP_FILE, built for WebAssembly; "" when
// it names none, and in every other build.
std::string host_map_file();

class HostMaps final : public MissionObserver {
public:
    // `replaying` says whether the game is being replayed (not yet played on).
    HostMaps(std::string path, std::function<bool()> replaying);

    // The replay went live: a mission's map so far is hidden.
    void gone_live();
    // The errno of the first record that could not be written, or 0.
    int write_error() const { return error_; }

    void mission_started(const MissionState& s) override;
    void step_flown(const MissionState& s) override;
    void threat_launched(const MissionState& s, int site, int slot) override;
    void threat_ended(const MissionState& s, int slot, ThreatFate fate) override;
    void complex_destroyed(const MissionState& s, int site) override;
    void bomb_dropped(const MissionState& s, int city) override;
    void mission_ended(const MissionState& s, Outcome ending) override;

    // A replayed mission's map so far is told again after this many steps with no other
    // event, and after every event.
    static constexpr int steps_between_maps = 32;

private:
    void write_record(const MissionMap& map, const char* state);
    void tell_so_far(bool step);

    std::string path_;
    std::function<bool()> replaying_;
    MissionMapper mapper_;
    int steps_since_told_ = 0;
    bool shown_so_far_ = false;  // a map so far was told, and not hidden since
    int error_ = 0;
};

}  // namespace x7
