#include "program/silent_replays.hpp"

#include <utility>

#include "commands/game_loop.hpp"
#include "keeping/game_resume.hpp"
#include "recordings/cast_writer.hpp"
#include "recordings/recording_device.hpp"
#include "recordings/silent_device.hpp"

namespace x7 {

bool game_ended(RecordedEvents events) {
    SilentDevice silent;
    LiveClock live;
    ReplayDevice replay(silent, std::move(events), ReplayPace{}, live);
    ReplayEndWatch watch(replay);
    Console console(watch);
    MissionState state;
    play_game(console, state);
    return !watch.live() || replay.mismatch_line().has_value();
}

int write_cast(int fd, RecordedEvents events, RecordedEvents times) {
    CastScreen screen(fd);
    LiveClock live;
    ReplayDevice replay(screen, std::move(events), ReplayPace{}, live);
    CastClock timing(replay, std::move(times));
    screen.keep_time_by(timing);
    Console console(timing);
    MissionState state;
    play_game(console, state);
    return screen.finish_cast();
}

}  // namespace x7
