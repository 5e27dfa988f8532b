/*
 * Puts a MissionMap into English: a title, and one sentence for each event, each opened by its
 * mission time. The event lines follow map.events in its stored order, and an event's index picks
 * the threat or hit that supplies the time, place and names. Title and lines share the helpers for
 * time and place, so both write them the same way. The map is only read, and indices from it are
 * used unchecked, so it must be consistent: a route with at least one point, and a drop wherever
 * there is a drop event.
 */
#include "recordings/map_text.hpp"

#include <cmath>
#include <numbers>

namespace x7 {

namespace {

std::string two_digits(long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The reference points into the map, so it is good only while the map lives.
const std::string& name_of(const MissionMap& map, int site) { return map.world.sites[site].name; }

std::string bomber_at(const MapPoint& at) {
    return place_from_thule(at.x, at.y) + ", " + std::to_string(std::lround(at.altitude)) + " m";
}

// What became of a threat, as a sentence's end.
const char* fate_words(ThreatFate fate) {
    switch (fate) {
        case ThreatFate::phoenix: return " destroyed by a Phoenix missile";
        case ThreatFate::jammed: return " jammed by ECM";
        case ThreatFate::shaken_off: return " shaken off by evasive action";
        case ThreatFate::burst: return " bursts at the X7";
        case ThreatFate::in_flight: return " still in flight";
    }
    // A fate outside the cases adds no words, leaving just the threat's label and the full stop.
    return "";
}

// How a mission ended, in the title's words.
const char* ending_words(const MissionMap& map) {
    // This test comes first because until the mission ends, `ending` holds only its default and
    // says nothing.
    if (!map.ended) return "in flight at";
    switch (map.ending) {
        case Outcome::returned_home: return "landed at Thule AFB after";
        case Outcome::crashed: return "crashed at";
        case Outcome::destroyed: return "destroyed by an airburst at";
        case Outcome::out_of_fuel: return "out of fuel at";
        case Outcome::program_over:
        case Outcome::prompt: break;
    }
    return "stopped at";
}

// Gives the sentence without its time, which map_event_lines puts in front. For a landing the
// place is where the bomber was when the mission ended, hence "Turns for home at".
std::string end_line(const MissionMap& map) {
    switch (map.ending) {
        case Outcome::returned_home:
            return "Turns for home at " + bomber_at(map.end) + ", and lands at Thule AFB.";
        case Outcome::crashed: return "Crashes at " + place_from_thule(map.end.x, map.end.y) + ".";
        case Outcome::destroyed: return "Destroyed at " + bomber_at(map.end) + ".";
        case Outcome::out_of_fuel:
            return "Runs out of fuel at " + bomber_at(map.end) + ", and crashes.";
        case Outcome::program_over:
        case Outcome::prompt: break;
    }
    return "The game stops at " + bomber_at(map.end) + ".";
}

}  // namespace

std::string format_mission_time(float seconds) {
    // Rounds down, so a second shows only once it is complete; zero, negative and NaN times all
    // give 0:00:00. For example 3723.9 becomes 3723, and so 1:02:03. Hours are neither padded nor
    // wrapped at 24.
    const long whole = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
    return std::to_string(whole / 3600) + ":" + two_digits(whole / 60 % 60) + ":" +
           two_digits(whole % 60);
}

std::string place_from_thule(float x, float y) {
    // With x first and y negated, atan2 gives the angle clockwise from north, because y grows
    // southward. A place at x = 100, y = 0 gives 90, due east; x = -100, y = 0 gives -90, which
    // the next line turns into 270.
    double bearing = std::atan2(double(x), -double(y)) * 180 / std::numbers::pi;
    long degrees = std::lround(bearing < 0 ? bearing + 360 : bearing);
    // Rounding can reach the full circle: 359.6 becomes 360, which is written as 0.
    if (degrees == 360) degrees = 0;
    return std::to_string(degrees) + "\u00b0 " + std::to_string(std::lround(std::hypot(x, y))) +
           " km from Thule";
}

std::string threat_label(int designation) {
    return std::string(threat_type(designation)) + "-" + std::to_string(designation);
}

std::string map_title(const MissionMap& map) {
    // While the mission is still flown, map.end is not filled in, so the time comes from the last
    // route point kept, which can lag behind the flight once the route is thinned.
    std::string title = "Mission " + std::to_string(map.number) + ": " + ending_words(map) + " " +
                        format_mission_time(map.ended ? map.end.time : map.route.back().time);
    if (map.drop) {
        title += "; " + name_of(map, map.drop->city) + " destroyed";
        if (map.drop->city != map.primary_target) title += " (an alternate)";
    }
    return title;
}

std::vector<std::string> map_event_lines(const MissionMap& map) {
    std::vector<std::string> lines;
    for (const MapEvent& event : map.events) {
        std::string line;
        // Stays 0 for the start, so that line opens with 0:00:00.
        float time = 0;
        switch (event.kind) {
            case MapEvent::Kind::start:
                line = "Starts at " + bomber_at(map.route.front()) + "; primary target " +
                       name_of(map, map.primary_target) + ".";
                break;
            case MapEvent::Kind::launch: {
                const MapThreat& threat = map.threats[event.index];
                time = threat.launched.time;
                line = name_of(map, threat.site) + " launches " + threat_label(threat.designation) +
                       " at the X7, " + place_from_thule(threat.launched.x, threat.launched.y) +
                       ".";
                break;
            }
            case MapEvent::Kind::threat_end: {
                const MapThreat& threat = map.threats[event.index];
                time = threat.ended.time;
                line = threat_label(threat.designation) + fate_words(threat.fate) + ".";
                break;
            }
            case MapEvent::Kind::hit: {
                const MapHit& hit = map.hits[event.index];
                time = hit.at.time;
                line = "A Phoenix missile destroys the complex " + name_of(map, hit.site) + ".";
                break;
            }
            case MapEvent::Kind::drop:
                // The drop is read without a test: a drop event may stand in the list only when
                // map.drop is set.
                time = map.drop->at.time;
                line = "Bomb released on " + name_of(map, map.drop->city) + " from " +
                       place_from_thule(map.drop->at.x, map.drop->at.y) + ".";
                break;
            case MapEvent::Kind::end:
                time = map.end.time;
                line = end_line(map);
                break;
        }
        lines.push_back(format_mission_time(time) + " " + line);
    }
    return lines;
}

}  // namespace x7
