#include "program/watch.hpp"

#include <cstdio>
#include <cstring>

#include "program/command_line.hpp"

#if defined(_WIN32) || defined(__wasi__)

namespace x7 {

int watch_game(const std::string&, bool) {
    std::fprintf(stderr, "x7bomber: '--watch' is not available on this system\n");
    return 2;
}

}  // namespace x7

#else

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "commands/game_loop.hpp"
#include "devices/device_choice.hpp"
#include "recordings/recorded_games.hpp"
#include "recordings/recording_follower.hpp"
#include "recordings/replay_device.hpp"

namespace x7 {

namespace {

void say(const std::string& message) {
    std::fprintf(stderr, "x7bomber: %s\n", shown(message).c_str());
}

bool is_folder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// How long ago a game's last line was written, in a few characters.
std::string age(std::int64_t modified_ns) {
    const std::int64_t seconds =
        std::max<std::int64_t>(0, std::time(nullptr) - modified_ns / 1'000'000'000);
    if (seconds < 120) return std::to_string(seconds) + " s";
    if (seconds < 7200) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds / 3600) + " h";
}

// The game the watcher picks from the list; nullopt when the watcher leaves instead.
std::optional<std::string> choose_game(Device& device, const std::vector<RecordedGame>& games) {
    Console console(device);
    console.print_line("Games in progress, the latest first:");
    for (std::size_t i = 0; i < games.size(); ++i) {
        console.print_line(std::string(i < 9 ? "  " : " ") + std::to_string(i + 1) + "  " +
                           games[i].name + "  (last key " + age(games[i].modified_ns) + " ago)");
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

}  // namespace

int watch_game(const std::string& path, bool plain) {
    std::vector<RecordedGame> in_progress;
    std::string file = path;
    if (is_folder(path)) {
        const RecordedGames list = list_recorded_games(path);
        if (!list.problem.empty()) {
            say(list.problem);
            return 2;
        }
        if (list.games.empty()) {
            say("no game is recorded in the folder '" + path + "' yet");
            return 2;
        }
        for (const RecordedGame& game : list.games) {
            if (game.in_progress) in_progress.push_back(game);
        }
        file = in_progress.empty() ? list.games.front().path : in_progress.front().path;
    }
    RecordingFollower follower;
    if (in_progress.size() <= 1) {
        if (const std::string problem = follower.open(file); !problem.empty()) {
            say(problem);
            return 2;
        }
    }

    PlayDevice play = choose_device(plain);
    if (in_progress.size() > 1) {
        const std::optional<std::string> chosen = choose_game(*play.device, in_progress);
        std::string problem;
        if (chosen) problem = follower.open(*chosen);
        if (!chosen || !problem.empty()) {
            const std::string streams = play.device->finish();
            play.device.reset();
            if (!problem.empty()) say(problem);
            if (!streams.empty()) say(streams);
            return problem.empty() && streams.empty() ? 0 : 1;
        }
        file = *chosen;
    }

    LiveClock live;
    ReplayDevice watching(*play.device, follower,
                          ReplayPace::following(play.wait_for_change, play.terminal), live);
    Console console(watching);
    MissionState state;
    play_game(console, state);
    const std::string streams = play.device->finish();
    play.device.reset();

    int status = 0;
    if (!streams.empty()) {
        say(streams);
        status = 1;
    }
    switch (watching.stop()) {
        case ReplayDevice::Stop::none:
        case ReplayDevice::Stop::left: break;
        case ReplayDevice::Stop::game_stopped:
            say("the game in '" + file +
                "' stopped here, before its end: no game writes it any more");
            break;
        case ReplayDevice::Stop::damaged:
            say(follower.problem());
            status = 1;
            break;
        case ReplayDevice::Stop::mismatch:
            say(file + ":" + std::to_string(follower.lines_taken()) +
                ": the game did not take this event, and the watching ended there (a recording "
                "of another version, or edited)");
            status = 1;
            break;
    }
    return status;
}

}  // namespace x7

#endif
