// Playing, and replaying before play goes on. The options wrap the device: the clock of
// --seed, then the replay (of --replay, or of the kept game --resume goes on with), then the
// recording and the kept copy (which so record what the game took, replayed or not). The
// game reports each mission's end, which goes to the log of missions. Every file is opened
// and checked before the terminal is touched, but the kept copy of a replay, which is made
// when the player takes over.
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "commands/game_loop.hpp"
#include "devices/forwarding_device.hpp"
#include "devices/posix_io.hpp"
#include "keeping/game_keeping.hpp"
#include "keeping/game_resume.hpp"
#include "keeping/history_format.hpp"
#include "keeping/mission_history.hpp"
#include "program/host_limits.hpp"
#include "program/host_maps.hpp"
#include "program/messages.hpp"
#include "program/modes.hpp"
#include "program/session.hpp"
#include "program/silent_replays.hpp"
#include "recordings/recording_device.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/replay_device.hpp"

namespace x7::mode {

namespace {

// The game replayed before play goes on.
struct Replayed {
    std::string path;
    LoadedRecording recording;  // checked, open at its start
    int hold_fd = -1;           // for --resume, the hold on the game; closed at the end
};

// The events of a checked recording, read from its file as the replay takes them.
RecordedEvents read_as_taken(RecordingFile& file) {
    return [&file] { return file.next(); };
}

// A recording that could not be written whole: it ends at its last whole line.
std::string write_failed(const RecordingDevice& recording, const std::string& path) {
    return "write error: " + path + ": " + std::strerror(recording.write_error()) +
           " (the recording ends at line " + std::to_string(recording.lines_written()) + ")";
}

// The games --resume may take: a host's player's own, below the host's cap.
ResumeRule resume_rule(const CommandLine& line) {
    return {line.player.value_or(""), line.record_cap_kib.value_or(0) * 1024};
}

// The newest game in the folder of --record-dir, or else in the state folder, that did
// not end; when there is none, the message is given here.
std::optional<UnendedGame> find_unended_game(const CommandLine& line) {
    const StateFolder games = games_folder(line.record_dir);
    const std::string& folder = games.path;
    if (folder.empty()) {
        say("no game to resume: no games are kept here" +
            (games.problem.empty() ? std::string() : " (" + games.problem + ")"));
        return std::nullopt;
    }
    if (kept_games(folder).empty()) {
        say("no game to resume: no game is kept in '" + folder + "'");
        return std::nullopt;
    }
    std::optional<UnendedGame> game = newest_unended_game(folder, game_ended, resume_rule(line));
    if (!game) {
        say("no game to resume: every game kept in '" + folder + "' has ended or is being played");
    }
    return game;
}

#if defined(__wasi__)
constexpr bool keeps_game_files = false;  // the page keeps the games itself
#else
constexpr bool keeps_game_files = true;
#endif

// The player takes over a replay: its game is kept from here, in a new file of the state
// folder that begins with the replayed part, read again from the recording at `path`.
void keep_from_here(GameKeeping& keeping, RecordingDevice& kept, const std::string& path,
                    Session& session) {
    // Read before the folder is pruned, which may remove the very game replayed.
    LoadedRecording again = load_recording(path);
    if (!again.problem.empty()) {
        // Changed since the replay began: a copy of it would not be this game.
        keeping.problem = again.problem;
        return;
    }
    keeping = prepare_keeping(std::nullopt, true);
    if (keeping.game.fd < 0) return;
    session.close_at_end(keeping.game.fd);
    kept.start_file(keeping.game.fd, RecordingDevice::VersionLine::written,
                    read_as_taken(*again.file));
}

int play_on(const CommandLine& line, Replayed* replayed) {
    Session session;
    if (replayed) session.close_at_end(replayed->hold_fd);
    CreatedRecording record;
    if (line.record_path) {
        record = create_recording(*line.record_path);
        if (record.fd < 0) return refuse(record.problem);
        session.close_at_end(record.fd);
    }
    const bool kept_wanted = line.keep && person_at_terminal();
    // A replay watched is no new game of the player's: the state folder keeps it only once
    // the player takes over, and then the whole of it.
    const bool kept_when_live =
        keeps_game_files && replayed && !line.resume && !line.record_dir && kept_wanted;
    FolderKeeping folder_keeping{line.player.value_or(""), std::nullopt};
    if (line.keep_games) folder_keeping.newest = static_cast<std::size_t>(*line.keep_games);
    GameKeeping keeping;
    if (!kept_when_live) keeping = prepare_keeping(line.record_dir, kept_wanted, folder_keeping);
    if (!keeping.refusal.empty()) return refuse(keeping.refusal);
    session.close_at_end(keeping.game.fd);

    const PlayDevice& play = session.start(line.plain);
    if (line.seed_hundredths) session.wrap<SeededClockDevice>(*line.seed_hundredths);
    LiveClock live;
    RecordingDevice* kept = nullptr;
    ReplayDevice* replaying = nullptr;
    MissionState state;
    std::optional<MissionReport> cut_at;  // a resumed game: where it was cut off
    // The page's host is told each mission's map, and while a game is replayed its map so
    // far (program/host_maps).
    std::optional<HostMaps> maps;
    if (const std::string map_file = host_map_file(); !map_file.empty()) {
        maps.emplace(map_file, [&replaying] { return replaying && !replaying->live(); });
    }
    std::string resumed_problem;  // a resumed game's old file, when it stays
    if (replayed) {
        // A resumed game is replayed at once, and on a terminal the player then goes on.
        const long speed =
            line.resume ? std::numeric_limits<long>::max() : line.speed_percent.value_or(100);
        // A resumed game is kept whole in the new file: the old one goes once the new one
        // holds all of it, which is when the game goes on beyond it. A replay is kept from
        // then on, its replayed part read again from its recording; and the map so far of a
        // replayed mission is hidden then.
        const auto gone_live = [&] {
            if (replaying->watcher_gone()) {
                // Its terminal went away before the replay's end: nobody plays on, so no new
                // game is kept, and a resumed game stays as it was, cut off, in its old file.
                if (line.resume && keeping.game.fd >= 0) {
                    posix_io::remove_file(keeping.game.path.c_str());
                }
                return;
            }
            if (maps) maps->gone_live();
            if (line.resume) cut_at = report_mission(state, Outcome::program_over);
            if (line.resume && kept && kept->write_error() == 0) {
                resumed_problem = remove_resumed_game(replayed->path);
            }
            if (kept_when_live && kept) keep_from_here(keeping, *kept, replayed->path, session);
        };
        replaying = &session.wrap<ReplayDevice>(
            read_as_taken(*replayed->recording.file),
            play.terminal ? ReplayPace::timed(speed) : ReplayPace::at_once(play.person), live,
            gone_live);
    }
    GameClock& clock = replaying ? static_cast<GameClock&>(*replaying) : live;
    RecordingDevice* recording = nullptr;
    // Both files were made with their version line (create_recording).
    constexpr auto made = RecordingDevice::VersionLine::written;
    if (line.record_path) recording = &session.wrap<RecordingDevice>(record.fd, clock, made);
    if (keeping.game.fd >= 0 || kept_when_live) {
        kept = &session.wrap<RecordingDevice>(keeping.game.fd, clock, made);
    }
    // A host's limits, above what records: the keys they hold back are never recorded.
    if (line.idle_seconds) session.wrap<IdleLimitDevice>(*line.idle_seconds, idle_game_ends);
    RecordingCapDevice* cap = nullptr;
    if (line.record_cap_kib && keeping.game.fd >= 0) {
        cap = &session.wrap<RecordingCapDevice>(keeping.game.fd, *line.record_cap_kib * 1024);
    }

    Console console(session.top());
    std::string history_problem;
    // Only the missions played here are written down: one that ended within a replay was
    // played before (and written down then, when it was a game kept here). The first one
    // that a resumed game ends is the one it was cut off in: its line takes the cut-off's
    // place.
    const auto write_down = [&](const MissionReport& report) {
        if (keeping.history.empty() || !history_problem.empty()) return;
        if (replaying && !replaying->live()) return;
        if (replaying && replaying->watcher_gone()) return;
        // The game's recording, named in the log beside it, so that its maps can be drawn.
        const std::string& game = keeping.game.path;
        const std::string game_file =
            keeping.game.fd < 0 ? "" : game.substr(game.find_last_of("/\\") + 1);
        const std::string mission = history_line(report, std::time(nullptr), game_file);
        if (cut_at) {
            const std::string& resumed = replayed->path;
            history_problem = replace_cut_off(
                keeping.history, *cut_at, resumed.substr(resumed.find_last_of("/\\") + 1), mission);
            cut_at.reset();
            return;
        }
        history_problem = append_history(keeping.history, mission);
    };
    play_game(console, state, write_down, maps ? &*maps : nullptr);
    session.stop_device();

    if (cap && cap->reached()) {
        session.report("this game's recording reached the host's limit of " +
                       std::to_string(*line.record_cap_kib) +
                       " KiB: the game ends here, kept and replayable");
    }
    if (recording && recording->write_error() != 0) {
        session.report(write_failed(*recording, *line.record_path));
    }
    if (kept && kept->write_error() != 0) {
        session.report(write_failed(*kept, keeping.game.path), line.record_dir.has_value());
    }
    // A state folder that keeps nothing costs the player no game, only this line.
    if (!keeping.problem.empty())
        session.report("this game was not kept: " + keeping.problem, false);
    if (!history_problem.empty()) session.report(history_problem, false);
    if (maps && maps->write_error() != 0) {
        session.report(std::string("the maps could not be written for the page: ") +
                           std::strerror(maps->write_error()),
                       false);
    }
    if (!resumed_problem.empty()) session.report(resumed_problem, false);
    if (replaying && replaying->mismatch_line()) {
        // On a terminal the player played on from there; on pipes the replay is all there is.
        session.report(replayed->path + ":" + std::to_string(*replaying->mismatch_line()) +
                           ": the game did not take this event, and the replay ended there (a "
                           "recording of another version, or edited)",
                       !play.terminal);
    }
    if (replayed) {
        if (std::string late = replayed->recording.file->problem(replayed->path); !late.empty()) {
            session.report(std::move(late));
        }
    }
    return session.end();
}

}  // namespace

int play(const CommandLine& line) { return play_on(line, nullptr); }

int replay(const CommandLine& line) {
    Replayed replayed;
    if (line.resume) {
        std::optional<UnendedGame> unended = find_unended_game(line);
        if (!unended) return 1;
        replayed = Replayed{unended->path, std::move(unended->recording), unended->hold_fd};
    } else {
        replayed.path = *line.replay_path;
        replayed.recording = load_recording(replayed.path);
        const LoadedRecording& loaded = replayed.recording;
        if (!loaded.problem.empty()) {
            return refuse(loaded.problem, loaded.error
                                              ? Refusal{Refusal::Of::recording, loaded.error->line,
                                                        loaded.error->problem}
                                              : Refusal{Refusal::Of::recording, 0, loaded.problem});
        }
    }
    return play_on(line, &replayed);
}

}  // namespace x7::mode
