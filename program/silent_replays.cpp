#include "program/silent_replays.hpp"

#include <utility>

#include "commands/game_loop.hpp"
#include "recordings/cast_writer.hpp"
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
    return !replay.live() || replay.mismatch_line().has_value();
}

int write_cast(int fd, RecordedEvents events) {
    CastScreen screen(fd);
    LiveClock live;
    ReplayDevice replay(screen, std::move(events), ReplayPace::at_once(), live);
    screen.keep_time_by(replay);
    Console console(replay);
    MissionState state;
    play_game(console, state);
    return screen.finish_cast();
}

}  // namespace x7
