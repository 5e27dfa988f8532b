// --cast: the recording of --replay checked whole, then played through once at once onto
// the cast's screen (program/silent_replays), into a new file.
#include <cstring>
#include <string>

#include "devices/posix_io.hpp"
#include "program/messages.hpp"
#include "program/modes.hpp"
#include "program/silent_replays.hpp"
#include "recordings/cast_writer.hpp"
#include "recordings/recording_file.hpp"

namespace x7::mode {

int cast(const CommandLine& line) {
    const LoadedRecording replay = load_recording(*line.replay_path);
    if (!replay.problem.empty()) return refuse(replay.problem);
    const CreatedRecording cast = create_new_file(*line.cast_path, cast_header(), "cast", false);
    if (cast.fd < 0) return refuse(cast.problem);
    RecordingFile& file = *replay.file;
    const int error = write_cast(cast.fd, [&file] { return file.next(); });
    posix_io::close_file(cast.fd);
    if (error == 0) return 0;
    say("writing the cast '" + *line.cast_path + "' failed: " + std::strerror(error) +
        " (the cast ends at its last whole line)");
    return 1;
}

}  // namespace x7::mode
