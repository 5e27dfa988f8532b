/*
 * Keeps the host's map file up to date as a mission goes on. Each mission event goes to the mapper
 * first and then to tell_so_far, so a record written there already includes the event; tell_so_far
 * writes only while a game is replayed. The map of a finished mission takes another path: the
 * mapper calls back into write_record, replayed or not.
 */
#include "program/host_maps.hpp"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "devices/posix_io.hpp"
#include "recordings/map_svg.hpp"

namespace x7 {

std::string host_map_file() {
#if defined(__wasi__)
    const char* path = std::getenv("X7_MAP_FILE");
    // Only an absolute path counts; a relative or empty value is treated as no file named.
    if (path != nullptr && path[0] == '/') return path;
#endif
    return "";
}

// The callback holds this object's address, so the object must stay where it was built while the
// mapper lives.
HostMaps::HostMaps(std::string path, std::function<bool()> replaying)
    : path_(std::move(path)),
      replaying_(std::move(replaying)),
      mapper_([this](const MissionMap& map) {
          write_record(map, map.ending == Outcome::program_over ? "stopped" : "ended");
      }) {}

void HostMaps::write_record(const MissionMap& map, const char* state) {
    const std::string svg = std::string(state) == "hidden"
                                ? ""
                                : write_map_svg(map, "x7map" + std::to_string(map.number));
    const std::string record = "x7map " + std::to_string(map.number) + " " + state + " " +
                               std::to_string(svg.size()) + "\n" + svg;
    const int fd = posix_io::open_file(path_.c_str(), posix_io::Opening::replace, 0600);
    if (fd < 0) {
        // The first error is kept for write_error; later records are still tried.
        if (error_ == 0) error_ = errno;
        return;
    }
    const int error = posix_io::write_all(fd, record);
    posix_io::close_file(fd);
    if (error != 0 && error_ == 0) error_ = error;
}

void HostMaps::tell_so_far(bool step) {
    if (!replaying_()) return;
    // Steps 1 to 31 only count; the 32nd writes and starts again from 0. Other events pass false
    // and write at once.
    if (step && ++steps_since_told_ < steps_between_maps) return;
    steps_since_told_ = 0;
    if (const MissionMap* map = mapper_.current()) write_record(*map, "flying");
    shown_so_far_ = true;
}

void HostMaps::gone_live() {
    const MissionMap* map = mapper_.current();
    // Clearing the flag below makes a second call write nothing.
    if (!shown_so_far_ || map == nullptr || map->ended) return;
    write_record(*map, "hidden");
    shown_so_far_ = false;
}

void HostMaps::mission_started(const MissionState& s) {
    mapper_.mission_started(s);
    steps_since_told_ = 0;
    shown_so_far_ = false;
    tell_so_far(false);
}
void HostMaps::step_flown(const MissionState& s) {
    mapper_.step_flown(s);
    tell_so_far(true);
}
void HostMaps::threat_launched(const MissionState& s, int site, int slot) {
    mapper_.threat_launched(s, site, slot);
    tell_so_far(false);
}
void HostMaps::threat_ended(const MissionState& s, int slot, ThreatFate fate) {
    mapper_.threat_ended(s, slot, fate);
    // The threats still in flight at the end are told just before it.
    if (fate != ThreatFate::in_flight) tell_so_far(false);
}
void HostMaps::complex_destroyed(const MissionState& s, int site) {
    mapper_.complex_destroyed(s, site);
    tell_so_far(false);
}
void HostMaps::bomb_dropped(const MissionState& s, int city) {
    mapper_.bomb_dropped(s, city);
    tell_so_far(false);
}
void HostMaps::mission_ended(const MissionState& s, Outcome ending) {
    mapper_.mission_ended(s, ending);  // writes the ended map
    shown_so_far_ = false;
}

}  // namespace x7
