// An observer that writes down every event of a game, with the record's values at the moment
// it was told: what the tests of the observer and of the map compare against.
#pragma once

#include <vector>

#include "game/mission_observer.hpp"

namespace x7::test {

struct LoggedEvent {
    enum Kind { started, step, launched, ended, complex_hit, dropped, mission_over } kind;
    float time = 0;      // s, the mission time when told
    float x = 0, y = 0;  // km, the bomber
    float altitude = 0;  // m
    int site = 0;        // the primary target at the start, the launching complex, the complex hit,
                         // the city bombed
    int slot = 0;
    int designation = 0;  // of the threat in `slot` when told
    float intercept_time = 0;
    ThreatFate fate = ThreatFate::in_flight;
    Outcome ending = Outcome::prompt;
};

class EventLog : public MissionObserver {
public:
    std::vector<LoggedEvent> events;

    void mission_started(const MissionState& s) override {
        add(s, LoggedEvent::started, s.mission.primary_target);
    }
    void step_flown(const MissionState& s) override { add(s, LoggedEvent::step); }
    void threat_launched(const MissionState& s, int site, int slot) override {
        add(s, LoggedEvent::launched, site, slot);
    }
    void threat_ended(const MissionState& s, int slot, ThreatFate fate) override {
        add(s, LoggedEvent::ended, 0, slot).fate = fate;
    }
    void complex_destroyed(const MissionState& s, int site) override {
        add(s, LoggedEvent::complex_hit, site);
    }
    void bomb_dropped(const MissionState& s, int city) override {
        add(s, LoggedEvent::dropped, city);
    }
    void mission_ended(const MissionState& s, Outcome ending) override {
        add(s, LoggedEvent::mission_over).ending = ending;
    }

    std::vector<LoggedEvent> of_kind(LoggedEvent::Kind kind) const {
        std::vector<LoggedEvent> found;
        for (const LoggedEvent& e : events) {
            if (e.kind == kind) found.push_back(e);
        }
        return found;
    }

private:
    LoggedEvent& add(const MissionState& s, LoggedEvent::Kind kind, int site = 0, int slot = 0) {
        LoggedEvent e{kind};
        e.time = s.mission.time;
        e.x = s.bomber.x;
        e.y = s.bomber.y;
        e.altitude = s.bomber.altitude;
        e.site = site;
        e.slot = slot;
        if (slot != 0) {
            e.designation = s.threats[slot].designation;
            e.intercept_time = s.threats[slot].intercept_time;
        }
        events.push_back(e);
        return events.back();
    }
};

}  // namespace x7::test
