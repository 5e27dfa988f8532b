// --watch: a game followed from its recording as it is played, by the one replay
// (recordings/replay_device) at its following pace, on the watcher's own screen.
#include <string>

#include "program/messages.hpp"
#include "program/modes.hpp"

#if defined(_WIN32) || defined(__wasi__)

namespace x7::mode {

int watch(const CommandLine&) {
    say("'--watch' is not available on this system");
    return 2;
}

}  // namespace x7::mode

#else

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "commands/game_loop.hpp"
#include "devices/posix_io.hpp"
#include "keeping/host_games.hpp"
#include "program/session.hpp"
#include "recordings/recorded_games.hpp"
#include "recordings/recording_follower.hpp"
#include "recordings/replay_device.hpp"

namespace x7::mode {

namespace {

constexpr std::int64_t seconds_shown_below = 120;   // an age this young is given in seconds
constexpr std::int64_t minutes_shown_below = 7200;  // and one this young in minutes, else hours
constexpr std::size_t number_width = 2;  // the list's numbers, right-aligned after a blank

bool is_folder(const std::string& path) {
    posix_io::FileStatus status;
    return posix_io::path_status(path.c_str(), status) == 0 &&
           status.kind == posix_io::FileStatus::Kind::folder;
}

// How long ago a game's last line was written, in a few characters.
std::string age(std::int64_t modified_ns) {
    const std::int64_t seconds =
        std::max<std::int64_t>(0, std::time(nullptr) - modified_ns / 1'000'000'000);
    if (seconds < seconds_shown_below) return std::to_string(seconds) + " s";
    if (seconds < minutes_shown_below) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds / 3600) + " h";
}

// The game the watcher picks from the list; nullopt when the watcher leaves instead.
std::optional<std::string> choose_game(Device& device, const std::vector<RecordedGame>& games) {
    Console console(device);
    console.print_line("Games in progress, the latest first:");
    for (std::size_t i = 0; i < games.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string blanks(number.size() < number_width ? number_width - number.size() : 0,
                                 ' ');
        console.print_line(" " + blanks + number + "  " + games[i].name + "  (last key " +
                           age(games[i].modified_ns) + " ago)");
    }
    const std::string question =
        "Watch which game (1 to " + std::to_string(games.size()) + ", or q to leave)";
    for (;;) {
        const std::optional<std::string> answer = console.prompt_line(question);
        if (!answer || *answer == "q" || *answer == "Q") return std::nullopt;
        char* end = nullptr;
        const unsigned long n = std::strtoul(answer->c_str(), &end, 10);
        if (!answer->empty() && *end == '\0' && n >= 1 && n <= games.size()) {
            return games[n - 1].path;
        }
    }
}

// The games in progress on a host, each named by its player and their terminal's size.
std::vector<RecordedGame> host_games_listed(const std::string& dir) {
    std::vector<RecordedGame> games;
    for (const HostGame& game : games_in_progress(dir)) {
        const std::string size =
            game.columns > 0 ? "  " + std::to_string(game.columns) + "x" + std::to_string(game.rows)
                             : "";
        games.push_back({game.path, game.player + size, game.modified_ns, true});
    }
    return games;
}

// On a host with no game in progress: says so and waits for the next one, looking every
// second; empty when the watcher leaves first (q, Ctrl-C, the end of the input).
std::vector<RecordedGame> wait_for_a_game(Device& device, const std::string& dir) {
    Console console(device);
    console.print_line("No game is in progress. Waiting for the next one (q leaves).");
    device.flush();
    for (;;) {
        std::vector<RecordedGame> games = host_games_listed(dir);
        if (!games.empty()) return games;
        posix_io::sleep_ms(1000);
        for (KeyPoll key = device.poll_key(); key.status != KeyPoll::Status::none;
             key = device.poll_key()) {
            const unsigned char code = key.key.code;
            if (key.status == KeyPoll::Status::ended || code == 'q' || code == 'Q' || code == 3) {
                return {};
            }
        }
        if (device.output_failed()) return {};
    }
}

}  // namespace

int watch(const CommandLine& line) {
    const std::string& path = *line.watch_path;
    std::vector<RecordedGame> in_progress;
    std::string file = path;
    const bool host = is_folder(path) && is_host_folder(path);
    if (host) {
        // A host's players' games, by name; none in progress is waited for below.
        in_progress = host_games_listed(path);
        file = in_progress.empty() ? std::string() : in_progress.front().path;
    } else if (is_folder(path)) {
        const RecordedGames list = list_recorded_games(path);
        if (!list.problem.empty()) return refuse(list.problem);
        if (list.games.empty() && !list.empty.empty()) {
            return refuse(list.empty.front() + ":1: an empty file, not a recording");
        }
        if (list.games.empty())
            return refuse("no game is recorded in the folder '" + path + "' yet");
        for (const RecordedGame& game : list.games) {
            if (game.in_progress) in_progress.push_back(game);
        }
        file = in_progress.empty() ? list.games.front().path : in_progress.front().path;
    }
    RecordingFollower follower;
    if (!file.empty() && in_progress.size() <= 1) {
        if (const std::string problem = follower.open(file); !problem.empty())
            return refuse(problem);
    }

    Session session;
    const PlayDevice& play = session.start(line.plain);
    if (file.empty()) {
        in_progress = wait_for_a_game(session.top(), path);
        if (in_progress.empty()) return session.end();
        file = in_progress.front().path;
        if (in_progress.size() == 1) {
            if (const std::string problem = follower.open(file); !problem.empty()) {
                session.report(problem);
                return session.end();
            }
        }
    }
    if (in_progress.size() > 1) {
        const std::optional<std::string> chosen = choose_game(session.top(), in_progress);
        if (!chosen) return session.end();
        if (const std::string problem = follower.open(*chosen); !problem.empty()) {
            session.report(problem);
            return session.end();
        }
        file = *chosen;
    }

    LiveClock live;
    ReplayDevice& watching = session.wrap<ReplayDevice>(
        follower, ReplayPace::following(play.wait_for_change, play.terminal), live);
    Console console(watching);
    MissionState state;
    play_game(console, state);
    session.stop_device();
    switch (watching.stop()) {
        case ReplayDevice::Stop::none:
        case ReplayDevice::Stop::left: break;
        case ReplayDevice::Stop::game_stopped:
            session.report("the game in '" + file +
                               "' stopped here, before its end: no game writes it any more",
                           false);
            break;
        case ReplayDevice::Stop::damaged: session.report(follower.problem()); break;
        case ReplayDevice::Stop::mismatch:
            session.report(file + ":" + std::to_string(follower.lines_taken()) +
                           ": the game did not take this event, and the watching ended there (a "
                           "recording of another version, or edited)");
            break;
    }
    return session.end();
}

}  // namespace x7::mode

#endif
