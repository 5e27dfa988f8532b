/*
 * Plays a recorded game through at once, by the same play_game() as a live game, to learn whether
 * it ended or to write its asciicast or its missions' maps. Each game is a replay stacked on a
 * device that stands in for the terminal, with a console on top. Maps come through an observer
 * while the game runs, so results are complete only when play_game() returns.
 */
#include "program/silent_replays.hpp"

#include <cstring>
#include <utility>

#include "commands/game_loop.hpp"
#include "devices/posix_io.hpp"
#include "recordings/cast_writer.hpp"
#include "recordings/map_svg.hpp"
#include "recordings/mission_map.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/replay_device.hpp"
#include "recordings/silent_device.hpp"

namespace x7 {

bool game_ended(RecordedEvents events) {
    SilentDevice silent;
    LiveClock live;
    ReplayDevice replay(silent, std::move(events), ReplayPace::at_once(), live);
    Console console(replay);
    MissionState state;
    play_game(console, state);
    // A replay that never went live met the game's end within its events. One that stopped at an
    // event the game did not take counts as ended too, so it is not offered as unended.
    return !replay.live() || replay.mismatch_line().has_value();
}

int write_cast(int fd, RecordedEvents events) {
    CastScreen screen(fd);
    LiveClock live;
    ReplayDevice replay(screen, std::move(events), ReplayPace::at_once(), live);
    // The replay is built on the screen, so the screen can be given its clock only now, before the
    // game starts.
    screen.keep_time_by(replay);
    Console console(replay);
    MissionState state;
    play_game(console, state);
    return screen.finish_cast();
}

std::string mission_map_path(const std::string& path, int mission) {
    if (mission == 1) return path;
    const std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.rfind('.');
    // A point that begins the file's name, or stands in a folder's, starts no extension.
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1)) {
        dot = path.size();
    }
    // For mission 2, "maps/a.svg" gives "maps/a-2.svg", and "a.b/map", whose only point is in the
    // folder's name, gives "a.b/map-2".
    return path.substr(0, dot) + "-" + std::to_string(mission) + path.substr(dot);
}

std::vector<std::string> game_maps(std::string_view recording) {
    std::vector<std::string> maps;
    ParsedRecording parsed = parse_recording(recording);
    if (parsed.error) return maps;
    MissionMapper mapper([&](const MissionMap& map) {
        maps.push_back(write_map_svg(map, "x7map" + std::to_string(map.number)));
    });
    SilentDevice silent;
    LiveClock live;
    ReplayDevice replay(silent, std::move(parsed.events), ReplayPace::at_once(), live);
    Console console(replay);
    MissionState state;
    play_game(console, state, {}, &mapper);
    return maps;
}

MapsWritten write_maps(RecordedEvents events, int fd, const std::string& path) {
    MapsWritten written;
    MissionMapper mapper([&](const MissionMap& map) {
        // After a failure the game plays on to its end, but no further map is written and the
        // first problem is kept.
        if (!written.problem.empty()) return;
        const std::string name = mission_map_path(path, map.number);
        // The first map goes to the caller's fd, which stays open for the caller to close; a later
        // one gets a new file, closed here.
        int out = fd;
        if (map.number > 1) {
            const CreatedRecording created = create_new_file(name, "", "map", false);
            if (created.fd < 0) {
                written.problem = created.problem;
                return;
            }
            out = created.fd;
        }
        const int error =
            posix_io::write_all(out, write_map_svg(map, "x7map" + std::to_string(map.number)));
        if (out != fd) posix_io::close_file(out);
        if (error != 0) {
            // A part of a picture is no picture: the file, made new for this map, goes again.
            posix_io::remove_file(name.c_str());
            written.problem = "writing the map '" + name + "' failed: " + std::strerror(error) +
                              " (no file was left)";
            return;
        }
        ++written.missions;
    });
    SilentDevice silent;
    LiveClock live;
    ReplayDevice replay(silent, std::move(events), ReplayPace::at_once(), live);
    Console console(replay);
    MissionState state;
    play_game(console, state, {}, &mapper);
    return written;
}

}  // namespace x7
