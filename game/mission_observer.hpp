// Who is told what happens in a mission, as it happens: the map of a mission is drawn from
// these calls. Telling changes nothing in the game, prints nothing and draws no random
// number; with no observer nothing is told at all.
//
// Every call passes the record as it stands at that moment: a step's call comes after the
// flight of the step, before its threats act; a threat's end comes before its slot is
// freed, so the slot still holds its designation; a mission's end comes before the summary.
#pragma once

#include "game/mission_state.hpp"
#include "game/outcome.hpp"

namespace x7 {

// How a threat's flight ended.
enum class ThreatFate {
    phoenix,     // destroyed by a Phoenix missile
    jammed,      // jammed by ECM: a SAM destroys itself, a MIG returns to base
    shaken_off,  // lost the bomber in an evasive action
    burst,       // reached the bomber: a nuclear airburst
    in_flight,   // still flying when the mission ended
};

class MissionObserver {
public:
    virtual ~MissionObserver() = default;

    // The briefing is done: the start position, the primary target and the world stand.
    virtual void mission_started(const MissionState&) {}
    // One step of mission time was flown; called once per step, also for a step of length 0.
    virtual void step_flown(const MissionState&) {}
    // Complex `site` launched the threat that now fills `slot`.
    virtual void threat_launched(const MissionState&, int /*site*/, int /*slot*/) {}
    // The threat in `slot` ended as `fate`; the slot is freed right after.
    virtual void threat_ended(const MissionState&, int /*slot*/, ThreatFate) {}
    // A Phoenix missile destroyed complex `site` (again, when it already was).
    virtual void complex_destroyed(const MissionState&, int /*site*/) {}
    // The bomb was released on city `city`, from where the bomber is.
    virtual void bomb_dropped(const MissionState&, int /*city*/) {}
    // The mission ended as `ending`: one of the four endings, or program_over when the game
    // was stopped during it. Threats still flying were told as in_flight just before.
    virtual void mission_ended(const MissionState&, Outcome /*ending*/) {}
};

}  // namespace x7
