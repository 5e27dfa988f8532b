// --map: the recording of --replay checked whole, then played through once at once with the
// maps' observer (program/silent_replays), each mission's map into a new file.
#include <cstring>
#include <string>

#include "devices/posix_io.hpp"
#include "program/messages.hpp"
#include "program/modes.hpp"
#include "program/silent_replays.hpp"
#include "recordings/recording_file.hpp"

namespace x7::mode {

int map(const CommandLine& line) {
    const LoadedRecording replay = load_recording(*line.replay_path);
    if (!replay.problem.empty()) return refuse(replay.problem);
    const CreatedRecording map = create_new_file(*line.map_path, "", "map", false);
    if (map.fd < 0) return refuse(map.problem);
    RecordingFile& file = *replay.file;
    const MapsWritten maps = write_maps([&file] { return file.next(); }, map.fd, *line.map_path);
    posix_io::close_file(map.fd);
    if (maps.missions == 0 && maps.problem.empty()) {
        // A game stopped at its title has no mission: the file made for it goes again.
        posix_io::remove_file(line.map_path->c_str());
        say("'" + *line.replay_path + "' holds no mission: no map is written");
        return 1;
    }
    if (maps.problem.empty()) return 0;
    say(maps.problem);
    return 1;
}

}  // namespace x7::mode
