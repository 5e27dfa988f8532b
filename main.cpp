// The program: reads the command line, picks the device (devices/device_choice) and plays
// the game.
//
// The options wrap that device: the clock of --seed, then the replay, then the recording
// (which so records what the game took, replayed or not). Every file is opened and checked
// before the terminal is touched. --watch plays no game of its own: watch.cpp follows
// another's.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

#include "command_line.hpp"
#include "commands/game_loop.hpp"
#include "devices/device_choice.hpp"
#include "devices/forwarding_device.hpp"
#include "devices/recording_device.hpp"
#include "devices/recording_file.hpp"
#include "watch.hpp"

namespace {

// A message on standard error, the user's text in it escaped.
void say(const std::string& message) {
    std::fprintf(stderr, "x7bomber: %s\n", x7::shown(message).c_str());
}

int refuse(const std::string& problem) {
    say(problem);
    return 2;
}

// Standard output for --help and --version; a failed write is reported and gives status 1.
int write_out(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    say(std::string("write error: ") + std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    x7::prepare_standard_streams();
    const x7::CommandLine line = x7::read_command_line(argc, argv);
    switch (line.action) {
        case x7::CommandLine::Action::help: return write_out(x7::usage);
        case x7::CommandLine::Action::version: return write_out("x7bomber " X7_VERSION "\n");
        case x7::CommandLine::Action::refuse:
            return refuse(line.problem + "; try 'x7bomber --help'");
        case x7::CommandLine::Action::play: break;
    }
    if (line.watch_path) return x7::watch_game(*line.watch_path, line.plain);

    x7::LoadedRecording replay;
    if (line.replay_path) {
        replay = x7::load_recording(*line.replay_path);
        if (!replay.problem.empty()) return refuse(replay.problem);
    }
    x7::CreatedRecording record;
    if (line.record_path) {
        record = x7::create_recording(*line.record_path);
        if (record.fd < 0) return refuse(record.problem);
    }

    x7::PlayDevice play = x7::choose_device(line.plain);
    x7::Device* top = play.device.get();
    std::optional<x7::SeededClockDevice> seeded;
    if (line.seed_hundredths) top = &seeded.emplace(*top, *line.seed_hundredths);
    x7::LiveClock live;
    std::optional<x7::ReplayDevice> replaying;
    if (line.replay_path) {
        top = &replaying.emplace(*top, std::move(replay.events),
                                 x7::ReplayPace{play.terminal, line.speed_percent.value_or(100)},
                                 live);
    }
    std::optional<x7::RecordingDevice> recording;
    if (line.record_path) {
        x7::GameClock& clock = replaying ? static_cast<x7::GameClock&>(*replaying) : live;
        top = &recording.emplace(*top, record.fd, clock);
    }

    x7::Console console(*top);
    x7::MissionState state;
    x7::play_game(console, state);
    const std::string streams = play.finish();  // on a terminal, a fresh line
    play.device.reset();                        // on a terminal or console, the settings restored

    // What went wrong is told once the screen is the shell's again.
    int status = 0;
    if (!streams.empty()) {
        say(streams);
        status = 1;
    }
    if (recording && recording->write_error() != 0) {
        say("writing the recording '" + *line.record_path + "' failed after line " +
            std::to_string(recording->lines_written()) + ": " +
            std::strerror(recording->write_error()));
        status = 1;
    }
    if (replaying && replaying->mismatch_line()) {
        say(*line.replay_path + ":" + std::to_string(*replaying->mismatch_line()) +
            ": the game did not take this event, and the replay ended there (a recording of "
            "another version, or edited)");
    }
    if (record.fd >= 0) ::close(record.fd);
    return status;
}
