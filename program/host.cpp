#include "program/host.hpp"

#include "program/messages.hpp"
#include "program/modes.hpp"

#if defined(_WIN32) || defined(__wasi__)

namespace x7::mode {

int host(const CommandLine&) {
    say("'--host' is not available on this system");
    return 2;
}

}  // namespace x7::mode

#else

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "devices/device_choice.hpp"
#include "devices/posix_io.hpp"
#include "keeping/game_folder.hpp"
#include "keeping/game_keeping.hpp"
#include "keeping/game_resume.hpp"
#include "keeping/hall_of_fame.hpp"
#include "keeping/history_format.hpp"
#include "keeping/host_games.hpp"
#include "keeping/key_codes.hpp"
#include "keeping/mission_history.hpp"
#include "keeping/players.hpp"
#include "program/host_limits.hpp"
#include "program/host_pages.hpp"
#include "program/lobby.hpp"
#include "program/session.hpp"
#include "program/silent_replays.hpp"

namespace x7 {

namespace {

constexpr int codes_tried_most = 3;             // wrong codes in one session, then it ends
constexpr std::size_t auth_info_most = 65536;   // the text sshd writes is a few hundred bytes
constexpr std::size_t lobby_history_rows = 14;  // of the player's missions, the newest

struct Login {
    std::optional<PublicKey> key;  // none for a guest
    std::string problem;           // why the session cannot be known
};

// The key sshd took, from the file it names in SSH_USER_AUTH. The variable is sshd's own
// (a client's environment reaches the program only through AcceptEnv, which names no such
// variable), and the file is read, never run or written. sshd makes it anew for the
// session, a regular file of the account's that no one else may write: any other (a link,
// a FIFO, a file others can change) is refused, so that no file but sshd's names the key.
Login login_of_session() {
    Login login;
    const char* path = std::getenv("SSH_USER_AUTH");
    if (path == nullptr || path[0] != '/') {
        login.problem =
            "'--host' knows its players by the key sshd took: sshd needs 'ExposeAuthInfo yes'";
        return login;
    }
    const int fd = posix_io::open_file(path, posix_io::Opening::read_not_linked);
    if (fd < 0) {
        login.problem = std::string("cannot read SSH_USER_AUTH: ") + std::strerror(errno);
        return login;
    }
    posix_io::FileStatus status;
    if (posix_io::file_status(fd, status) != 0 ||
        status.kind != posix_io::FileStatus::Kind::regular || status.owner != posix_io::user_id() ||
        status.writable_by_others) {
        posix_io::close_file(fd);
        login.problem = "SSH_USER_AUTH names no file that sshd made for this session";
        return login;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const posix_io::ReadResult read = posix_io::read_some(fd, buffer, sizeof buffer, 0);
        if (read.status != posix_io::ReadResult::Status::data) break;
        text.append(buffer, read.size);
        if (text.size() > auth_info_most) break;
    }
    posix_io::close_file(fd);
    login.key = session_key(text);
    return login;
}

// Keeps the size of this terminal beside the game of process `game` in `folder`.
void keep_terminal_size(const std::string& folder, long game) {
    const TerminalSize size = output_size();
    if (size.columns > 0) {
        write_terminal_size(folder, game, static_cast<int>(size.columns),
                            static_cast<int>(size.rows));
    }
}

// This program again, as a child on the same terminal, named as this one is; its exit
// status, or 128 and the signal that ended it. For a game in `size_folder` the size of the
// terminal is kept beside it while it runs, for the watchers' list, and a hang-up of the
// lobby removes it.
int run_child(std::vector<std::string> args, const std::string& size_folder = {}) {
    const long child = posix_io::start_own_program(std::move(args));
    if (child < 0) return -1;
    const std::string size_file = size_folder.empty() ? "" : terminal_size_path(size_folder, child);
    const bool sized = !size_file.empty() && posix_io::remove_at_hangup(size_file.c_str());
    if (!sized) return posix_io::wait_for_child(child);
    remove_stale_terminal_sizes(size_folder);
    const int status =
        posix_io::wait_for_child(child, [&] { keep_terminal_size(size_folder, child); });
    posix_io::remove_file(size_file.c_str());
    posix_io::remove_at_hangup(nullptr);
    return status;
}

struct HostSettings {
    std::string dir;
    long idle_seconds;
    long record_cap_kib;
    long games_kept;
    long games_cap_mib;
    bool plain;
};

std::vector<std::string> game_arguments(const HostSettings& host, const std::string& player,
                                        bool resume) {
    std::vector<std::string> args = {
        "x7bomber", "--record-dir",
        player.empty() ? guests_folder(host.dir) : player_folder(host.dir, player)};
    if (!player.empty()) args.insert(args.end(), {"--player", player});
    args.insert(args.end(), {"--keep-games", std::to_string(host.games_kept), "--idle-limit",
                             std::to_string(host.idle_seconds), "--record-cap",
                             std::to_string(host.record_cap_kib)});
    if (resume) args.push_back("--resume");
    if (host.plain) args.push_back("--plain");
    return args;
}

// How long ago the player's own game that did not end was last written; nullopt when there
// is none to resume. The game is the one that the child's --resume takes: the player's own,
// below the cap.
std::optional<long> resumable_age(const HostSettings& host, const std::string& player) {
    if (player.empty()) return std::nullopt;
    std::optional<UnendedGame> game = newest_unended_game(
        player_folder(host.dir, player), game_ended, {player, host.record_cap_kib * 1024});
    if (!game) return std::nullopt;
    posix_io::FileStatus status;
    const bool known = posix_io::file_status(game->hold_fd, status) == 0;
    posix_io::close_file(game->hold_fd);  // the child takes its own hold on it
    if (!known) return std::nullopt;
    return static_cast<long>(std::time(nullptr) - status.modified_ns / 1'000'000'000);
}

// The width the lobby's lists are made for: the terminal's, up to the game's 80 columns.
std::size_t lobby_columns() {
    constexpr std::size_t game_columns = 80;
    const std::size_t columns = output_columns();
    return columns == 0 ? game_columns : std::min(columns, game_columns);
}

// The lines of the player's own list of missions: the heading, the newest missions, the
// totals.
std::string own_missions(const HostSettings& host, const std::string& player) {
    const HistoryText log = read_history(history_path(player_folder(host.dir, player)));
    const std::string list = list_history(log.text, {}, lobby_columns());
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < list.size();) {
        const std::size_t end = list.find('\n', from);
        lines.push_back(list.substr(from, end - from + 1));
        from = end == std::string::npos ? list.size() : end + 1;
    }
    const std::size_t blank =
        static_cast<std::size_t>(std::find(lines.begin(), lines.end(), "\n") - lines.begin());
    if (blank < lines.size() && blank > lobby_history_rows + 1) {
        lines.erase(lines.begin() + 1,
                    lines.begin() + static_cast<long>(blank - lobby_history_rows));
    }
    std::string text = "Your missions:\n\n";
    for (const std::string& line : lines) text += line;
    return text;
}

LobbyFacts gather(const HostSettings& host, const std::string& player,
                  const std::optional<long>& resumable, const Lobby& lobby) {
    LobbyFacts facts;
    facts.player = player;
    facts.resumable_age = resumable;
    const std::int64_t now = posix_io::wall_clock_ns();
    for (const HostGame& game : games_in_progress(host.dir)) {
        facts.games.push_back(
            {game.player,
             game.started > 0 ? static_cast<long>(std::time(nullptr) - game.started) : 0,
             static_cast<long>((now - game.modified_ns) / 1'000'000'000), game.columns, game.rows,
             game.path});
    }
    if (lobby.screen() == Lobby::Screen::reading) {
        facts.reading = lobby.reading() == Lobby::Reading::missions
                            ? own_missions(host, player)
                            : hall_of_fame_text(host_missions(host.dir), lobby_columns());
    }
    return facts;
}

int run_lobby(const HostSettings& host, const Login& login) {
    std::string player;
    if (login.key) player = name_of_key(host.dir, *login.key).value_or("");
    Lobby lobby(!login.key || !player.empty());
    std::optional<long> resumable = resumable_age(host, player);
    int codes_tried = 0;
    for (;;) {
        Session screen;
        screen.start(host.plain);
        screen.wrap<IdleLimitDevice>(host.idle_seconds, idle_lobby_ends);
        Console console(screen.top());
        Lobby::Step step;
        LobbyFacts facts;
        for (;;) {
            facts = gather(host, player, resumable, lobby);
            const std::optional<std::string> entry = ask_in_lobby(
                console, lobby, facts, [&] { return gather(host, player, resumable, lobby); });
            if (!entry) {
                step.what = Lobby::Step::Do::leave;
                break;
            }
            step = lobby.enter(*entry, facts);
            if (step.what == Lobby::Step::Do::take_name) {
                const NameTaking taking = take_name(host.dir, *login.key, step.entry);
                using S = NameTaking::Status;
                if (taking.status == S::taken || taking.status == S::key_has_name) {
                    player = taking.name;
                    resumable = resumable_age(host, player);
                }
                lobby.named(taking.status == S::taken || taking.status == S::key_has_name
                                ? Lobby::Naming::named
                            : taking.status == S::name_in_use ? Lobby::Naming::name_in_use
                            : taking.status == S::not_a_name  ? Lobby::Naming::not_a_name
                                                              : Lobby::Naming::failed);
                if (!taking.problem.empty()) say(taking.problem);
            } else if (step.what == Lobby::Step::Do::redeem_code) {
                const CodeRedeeming redeeming = redeem_key_code(host.dir, step.entry, *login.key);
                if (redeeming.status == CodeRedeeming::Status::added) {
                    player = redeeming.name;
                    resumable = resumable_age(host, player);
                    lobby.named(Lobby::Naming::named);
                } else {
                    lobby.named(Lobby::Naming::code_refused);
                    if (++codes_tried >= codes_tried_most) {
                        step.what = Lobby::Step::Do::leave;
                        break;
                    }
                }
            } else if (step.what == Lobby::Step::Do::make_code) {
                const KeyCode code = make_key_code(host.dir, player);
                if (code.code.empty()) {
                    lobby.back("No code could be made now.");
                    say(code.problem);
                } else {
                    lobby.code_made(code.code);
                }
            } else if (step.what != Lobby::Step::Do::show) {
                break;
            }
        }
        screen.stop_device();  // the terminal as it was, for the child or the shell
        if (screen.end() != 0) return 1;
        std::vector<std::string> args;
        switch (step.what) {
            case Lobby::Step::Do::leave: return 0;
            case Lobby::Step::Do::play: args = game_arguments(host, player, false); break;
            case Lobby::Step::Do::resume: args = game_arguments(host, player, true); break;
            case Lobby::Step::Do::watch:
                args = {"x7bomber", "--watch", facts.games[step.game].path};
                if (host.plain) args.push_back("--plain");
                break;
            default: continue;
        }
        const bool game = step.what != Lobby::Step::Do::watch;
        if (step.what == Lobby::Step::Do::play) {
            prune_host_games(host.dir, static_cast<std::int64_t>(host.games_cap_mib) << 20,
                             host_games_spared);
        }
        const int status = run_child(args, !game            ? ""
                                           : player.empty() ? guests_folder(host.dir)
                                                            : player_folder(host.dir, player));
        // A game that ended as a dropped connection does (a hang-up, the idle limit) ends
        // the session with it.
        if (posix_io::ended_by_hangup(status)) return 0;
        resumable = resumable_age(host, player);
        lobby.back(status == 0 ? std::string() : "That ended with a problem, said above.");
        if (status != 0) {
            // The child's message stays on the screen until a key.
            Session pause;
            pause.start(host.plain);
            Console waiting(pause.top());
            waiting.prompt_line("Press Enter");
            pause.stop_device();
        }
    }
}

}  // namespace

}  // namespace x7

namespace x7::mode {

int host(const CommandLine& line) {
    HostSettings host{*line.host_dir,
                      line.idle_seconds.value_or(host_idle_seconds),
                      line.record_cap_kib.value_or(host_record_cap_kib),
                      line.keep_games.value_or(host_games_kept),
                      line.games_cap_mib.value_or(host_games_cap_mib),
                      line.plain};
    if (const std::string problem = check_game_folder(host.dir); !problem.empty()) {
        say("--host: " + problem);
        return 2;
    }
    if (line.hall_of_fame) {
        const std::string text = hall_of_fame_text(host_missions(host.dir), 80);
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (line.web_path) {
        const std::string problem = write_host_pages(host.dir, *line.web_path);
        if (problem.empty()) return 0;
        say("--web: " + problem);
        return 1;
    }
    if (const std::string problem = prepare_players(host.dir); !problem.empty()) {
        say("--host: " + problem);
        return 2;
    }
    if (!person_at_terminal()) {
        say("the lobby needs a terminal (UTF-8, 80 columns wide)");
        return 1;
    }
    const Login login = login_of_session();
    if (!login.problem.empty()) {
        say(login.problem);
        return 2;
    }
    return run_lobby(host, login);
}

}  // namespace x7::mode

#endif
