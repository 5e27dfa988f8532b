// The program: reads the command line, picks the device (devices/device_choice) and plays
// the game.
//
// The options wrap that device: the clock of --seed, then the replay (of --replay, or of
// the kept game --resume goes on with), then the recording and the kept copy (which so
// record what the game took, replayed or not). The game reports each mission's end, which
// goes to the log of missions. Every file is opened and checked before the terminal is
// touched; --history and --cast play nothing on it, and --watch plays no game of its own:
// watch.cpp follows another's.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands/game_loop.hpp"
#include "devices/device_choice.hpp"
#include "devices/forwarding_device.hpp"
#include "keeping/game_keeping.hpp"
#include "keeping/game_resume.hpp"
#include "keeping/history_format.hpp"
#include "keeping/mission_history.hpp"
#include "program/command_line.hpp"
#include "program/silent_replays.hpp"
#include "program/watch.hpp"
#include "recordings/recording_device.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/replay_device.hpp"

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

// A recording that could not be written whole: it ends at its last whole line.
void say_write_failed(const x7::RecordingDevice& recording, const std::string& path) {
    say("write error: " + path + ": " + std::strerror(recording.write_error()) +
        " (the recording ends at line " + std::to_string(recording.lines_written()) + ")");
}

// The missions kept in the folder of --record-dir, or else the state folder, listed on
// standard output.
int show_history(const std::optional<std::string>& record_dir) {
    const x7::StateFolder folder = x7::games_folder(record_dir);
    if (folder.path.empty()) {
        say("no missions are kept here: " +
            (folder.problem.empty() ? std::string("no state folder") : folder.problem));
        return 1;
    }
    const x7::HistoryText history = x7::read_history(x7::history_path(folder.path));
    if (!history.problem.empty()) {
        say(history.problem);
        return 1;
    }
    return write_out(x7::list_history(history.text).c_str());
}

// The newest game in the folder of --record-dir, or else in the state folder, that did
// not end; when there is none, the message is given here.
std::optional<x7::UnendedGame> find_unended_game(const std::optional<std::string>& record_dir) {
    const x7::StateFolder games = x7::games_folder(record_dir);
    const std::string& folder = games.path;
    if (folder.empty()) {
        say("no game to resume: no games are kept here" +
            (games.problem.empty() ? std::string() : " (" + games.problem + ")"));
        return std::nullopt;
    }
    if (x7::kept_games(folder).empty()) {
        say("no game to resume: no game is kept in '" + folder + "'");
        return std::nullopt;
    }
    std::optional<x7::UnendedGame> game = x7::newest_unended_game(folder, x7::game_ended);
    if (!game) {
        say("no game to resume: every game kept in '" + folder + "' has ended or is being played");
    }
    return game;
}

// The events of a checked recording, read from its file as the replay takes them.
x7::RecordedEvents read_as_taken(x7::RecordingFile& file) {
    return [&file] { return file.next(); };
}

}  // namespace

int main(int argc, char** argv) {
    x7::prepare_standard_streams();
    const x7::CommandLine line = x7::read_command_line(argc, argv);
    switch (line.action) {
        case x7::CommandLine::Action::help: return write_out(x7::usage);
        case x7::CommandLine::Action::version: return write_out(x7::version_text);
        case x7::CommandLine::Action::refuse:
            return refuse(line.problem + "; try 'x7bomber --help'");
        case x7::CommandLine::Action::history: return show_history(line.record_dir);
        case x7::CommandLine::Action::play: break;
    }
    if (line.watch_path) return x7::watch_game(*line.watch_path, line.plain);

    // The game to replay: a recording named, or the newest kept one that did not end.
    std::optional<std::string> replay_path = line.replay_path;
    x7::LoadedRecording replay;
    if (line.replay_path) {
        replay = x7::load_recording(*line.replay_path);
        if (!replay.problem.empty()) return refuse(replay.problem);
    }
    if (line.cast_path) {
        const x7::CreatedRecording cast = x7::create_recording(*line.cast_path);
        if (cast.fd < 0) return refuse(cast.problem);
        const int error = x7::write_cast(cast.fd, read_as_taken(*replay.file));
        ::close(cast.fd);
        if (error == 0) return 0;
        say("writing the cast '" + *line.cast_path + "' failed: " + std::strerror(error));
        return 1;
    }
    int resumed_hold = -1;  // closed at the end, and with it the hold on the resumed game
    if (line.resume) {
        std::optional<x7::UnendedGame> unended = find_unended_game(line.record_dir);
        if (!unended) return 1;
        replay_path = unended->path;
        replay = std::move(unended->recording);
        resumed_hold = unended->hold_fd;
    }
    x7::CreatedRecording record;
    if (line.record_path) {
        record = x7::create_recording(*line.record_path);
        if (record.fd < 0) return refuse(record.problem);
    }

    x7::GameKeeping keeping =
        x7::prepare_keeping(line.record_dir, line.keep && x7::person_at_terminal());
    if (!keeping.refusal.empty()) return refuse(keeping.refusal);

    x7::PlayDevice play = x7::choose_device(line.plain);
    x7::Device* top = play.device.get();
    std::optional<x7::SeededClockDevice> seeded;
    if (line.seed_hundredths) top = &seeded.emplace(*top, *line.seed_hundredths);
    x7::LiveClock live;
    std::optional<x7::RecordingDevice> kept;
    // A resumed game is kept whole in the new file: the old one goes once the new one holds
    // all of it, which is when the game goes on beyond it.
    const auto resumed_in_new_file = [&] {
        if (line.resume && kept && kept->write_error() == 0) ::unlink(replay_path->c_str());
    };
    std::optional<x7::ReplayDevice> replaying;
    if (replay_path) {
        // A resumed game is replayed at once, and on a terminal the player then goes on.
        const long speed =
            line.resume ? std::numeric_limits<long>::max() : line.speed_percent.value_or(100);
        top = &replaying.emplace(
            *top, read_as_taken(*replay.file),
            play.terminal ? x7::ReplayPace::timed(speed) : x7::ReplayPace::at_once(play.person),
            live, resumed_in_new_file);
    }
    x7::GameClock& clock = replaying ? static_cast<x7::GameClock&>(*replaying) : live;
    std::optional<x7::RecordingDevice> recording;
    if (line.record_path) top = &recording.emplace(*top, record.fd, clock);
    if (keeping.game.fd >= 0) top = &kept.emplace(*top, keeping.game.fd, clock);

    x7::Console console(*top);
    x7::MissionState state;
    std::string history_problem;
    // Only the missions played here are written down: one that ended within a replay was
    // played before (and written down then, when it was a game kept here).
    const auto write_down = [&](const x7::MissionReport& report) {
        if (keeping.history.empty() || !history_problem.empty()) return;
        if (replaying && !replaying->live()) return;
        history_problem =
            x7::append_history(keeping.history, x7::history_line(report, std::time(nullptr)));
    };
    x7::play_game(console, state, write_down);
    const std::string streams = play.device->finish();  // on a terminal, a fresh line
    play.device.reset();  // on a terminal or console, the settings restored

    // What went wrong is told once the screen is the shell's again.
    int status = 0;
    if (!streams.empty()) {
        say(streams);
        status = 1;
    }
    if (recording && recording->write_error() != 0) {
        say_write_failed(*recording, *line.record_path);
        status = 1;
    }
    if (kept && kept->write_error() != 0) {
        say_write_failed(*kept, keeping.game.path);
        if (line.record_dir) status = 1;
    }
    // A state folder that keeps nothing costs the player no game, only this line.
    if (!keeping.problem.empty()) say("this game was not kept: " + keeping.problem);
    if (!history_problem.empty()) say(history_problem);
    if (replaying && replaying->mismatch_line()) {
        say(*replay_path + ":" + std::to_string(*replaying->mismatch_line()) +
            ": the game did not take this event, and the replay ended there (a recording of "
            "another version, or edited)");
        // On a terminal the player played on from there; on pipes the replay is all there is.
        if (!play.terminal) status = 1;
    }
    if (replay.file) {
        if (const std::string late = replay.file->problem(*replay_path); !late.empty()) {
            say(late);
            status = 1;
        }
    }
    if (record.fd >= 0) ::close(record.fd);
    if (keeping.game.fd >= 0) ::close(keeping.game.fd);
    if (resumed_hold >= 0) ::close(resumed_hold);
    return status;
}
