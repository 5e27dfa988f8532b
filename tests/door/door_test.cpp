// The game as an SSH door, through Debian's real sshd serving the shipped drop-in
// (tests/door/sshd_harness.sh starts it; .ci/door runs this program beside it): players at
// once, a watcher following a live game, a client killed mid-game, and the requests that
// must get the game or a refusal and never a shell or a tunnel; and the host's players:
// names by key, their own folders, logs and resumes, guests, the watch list by name and the
// lobby's drawn again by itself, the idle limit and the recording cap, and the hall of fame.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/tmux_session.hpp"

namespace x7::test {
namespace {

namespace fs = std::filesystem;

const std::string binary = X7_BINARY;

std::string from_environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

const std::string games = from_environment("DOOR_GAMES");
const std::string play_port = from_environment("DOOR_PLAY_PORT");
const std::string watch_port = from_environment("DOOR_WATCH_PORT");
const std::string limits_port = from_environment("DOOR_LIMITS_PORT");
const bool guests = from_environment("DOOR_GUESTS") == "1";

// The ssh client for the port, with `options` before the destination and `command` after,
// logging in with `key` (empty: with none, as a guest does, through keyboard-interactive).
std::vector<std::string> ssh_with(const std::string& key, const std::string& port,
                                  std::vector<std::string> options,
                                  const std::vector<std::string>& command = {}) {
    std::vector<std::string> args = {"/usr/bin/ssh",
                                     "-F",
                                     "/dev/null",
                                     "-p",
                                     port,
                                     "-o",
                                     "StrictHostKeyChecking=no",
                                     "-o",
                                     "UserKnownHostsFile=/dev/null",
                                     "-o",
                                     "LogLevel=ERROR",
                                     "-o",
                                     "IdentitiesOnly=yes"};
    const std::vector<std::string> how =
        key.empty() ? std::vector<std::string>{"-o", "PubkeyAuthentication=no", "-o",
                                               "PreferredAuthentications=keyboard-interactive"}
                    : std::vector<std::string>{"-i", key, "-o", "BatchMode=yes"};
    args.insert(args.end(), how.begin(), how.end());
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(from_environment("DOOR_USER") + "@127.0.0.1");
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

std::vector<std::string> ssh(const std::string& port, std::vector<std::string> options,
                             const std::vector<std::string>& command = {}) {
    return ssh_with(from_environment("DOOR_KEY"), port, std::move(options), command);
}

// The games kept on the host, in the players' folders and the guests'.
std::vector<std::string> recordings() {
    std::vector<std::string> paths;
    if (!fs::exists(games)) return paths;
    for (const auto& entry : fs::recursive_directory_iterator(games)) {
        if (entry.path().extension() == ".x7rec") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The names of the files in a player's folder that are games.
std::vector<std::string> games_of(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : files_in(games + "/" + folder)) {
        if (name.ends_with(".x7rec")) names.push_back(name);
    }
    return names;
}

// The game processes that record into the games folder, as /proc lists them.
int games_running() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string cmdline = read_file(entry.path().string() + "/cmdline");
        n += cmdline.find("--record-dir") != std::string::npos &&
             cmdline.find(games) != std::string::npos;
    }
    return n;
}

std::vector<std::string> replayed_rows(const std::string& recording) {
    const PipedRun run = run_piped({binary, "--replay", recording}, "");
    EXPECT_EQ(run.ending.exit_code, 0) << recording << ": " << run.err;
    std::vector<std::string> rows = lines_of(run.out);
    for (std::string& row : rows) {
        while (row.ends_with(' ')) row.pop_back();
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The rows from the game's title to its quit question.
std::vector<std::string> up_to_the_quit(std::vector<std::string> rows) {
    const auto title = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find("** X-7 BOMBER GAME **") != row.npos;
    });
    const auto quit = std::find_if(
        title, rows.end(), [](const std::string& row) { return row.find("(y/n)") != row.npos; });
    return std::vector<std::string>(title, quit == rows.end() ? quit : quit + 1);
}

// A port on 127.0.0.1 that was free a moment ago; 0 when none was had.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Connects to the port and reads what comes until the other side closes (or 5 s pass);
// false when nothing listens there yet.
bool read_through(int port, std::string& received) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    pollfd ready{fd, POLLIN, 0};
    char buffer[256];
    ssize_t n = 0;
    while (::poll(&ready, 1, 5000) > 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

class Door : public ::testing::Test {
protected:
    void SetUp() override {
        if (games.empty() || play_port.empty()) GTEST_SKIP() << "run by .ci/door, beside sshd";
        // A host's folder as the guide makes it: no players, no games, and the folders of
        // both, the account's.
        std::error_code ignored;
        for (const std::string& name : files_in(games)) fs::remove_all(games + "/" + name, ignored);
        const passwd* account = ::getpwnam(from_environment("DOOR_USER").c_str());
        ASSERT_NE(account, nullptr);
        for (const char* folder : {"/players", "/guests"}) {
            const std::string path = games + folder;
            ASSERT_EQ(::mkdir(path.c_str(), 02750), 0) << path;
            ASSERT_EQ(::chown(path.c_str(), account->pw_uid, account->pw_gid), 0) << path;
            ASSERT_EQ(::chmod(path.c_str(), 02750), 0) << path;
        }
    }
};

// A player over `ssh -tt` on a pseudo-terminal of its own, in the lobby.
class RemotePlayer {
public:
    explicit RemotePlayer(const std::string& key = from_environment("DOOR_KEY"),
                          const std::string& port = play_port)
        : child_(ssh_with(key, port, {"-tt"})) {}
    bool at(std::string_view text) { return child_.read_until(text, mark_); }
    void type(std::string_view keys) {
        mark_ = child_.output().size();
        child_.send(keys);
    }
    // From the lobby's first screen to the title of a new game: a key without a name gets
    // `name` (or keeps the one another session of it took meanwhile).
    bool to_new_game(std::string_view name = "pilot") {
        if (!child_.read_until_output([](const std::string& out) {
                return out.find("Your name? ") != out.npos || out.find("Your choice? ") != out.npos;
            })) {
            return false;
        }
        if (child_.output().find("Your name? ") != std::string::npos) {
            type(std::string(name) + "\r");
            if (!at("Your choice? ")) return false;
        }
        type("n\r");
        return at("** X-7 BOMBER GAME **");
    }
    // The rows of the screen, as a terminal of 80 by 24 shows them now.
    std::vector<std::string> rows() const { return ScreenModel(child_.output()).all_rows(); }
    PtyChild& child() { return child_; }

private:
    PtyChild child_;
    std::size_t mark_ = 0;
};

// A key of a player's own, made for the test.
class PlayerKey {
public:
    PlayerKey() {
        const PipedRun made = run_piped(
            {"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", folder_.path("key")},
            "");
        EXPECT_EQ(made.ending.exit_code, 0) << made.err;
    }
    std::string path() const { return folder_.path("key"); }

private:
    ScratchFolder folder_;
};

// From the title, a turn and the quit: the mission is the log's.
void quit_a_mission(RemotePlayer& player) {
    player.type("k");
    ASSERT_TRUE(player.at("COMMAND? "));
    player.type("st\r");
    ASSERT_TRUE(player.at("COMMAND? "));
    player.type("qu\r");
    ASSERT_TRUE(player.at("(y/n)"));
    player.type("y");
    ASSERT_TRUE(player.at("Your choice? "));
}

// Twenty players at once, each a short game through to the quit question: every one ends
// with status 0, and the folder holds a recording of each game that replays to the screen
// its player saw.
TEST_F(Door, TwentyPlayersAtOnce) {
    constexpr int players = 20;
    std::vector<std::unique_ptr<RemotePlayer>> remote;
    for (int i = 0; i < players; ++i) remote.push_back(std::make_unique<RemotePlayer>());
    // One key, whose twenty sessions all ask its name at once: one name is taken.
    for (auto& player : remote) ASSERT_TRUE(player->to_new_game());
    const std::pair<std::string, std::string> steps[] = {
        {"k", "COMMAND? "}, {"st\r", "PHOENIX LEFT"}, {"qu\r", "(y/n)"}};
    for (const auto& [keys, answer] : steps) {
        for (auto& player : remote) {
            if (!keys.empty()) player->type(keys);
        }
        for (auto& player : remote) ASSERT_TRUE(player->at(answer)) << answer;
    }
    std::vector<std::vector<std::string>> seen;
    for (auto& player : remote) {
        // The game's screen up to the quit question, before the lobby comes back.
        seen.push_back(up_to_the_quit(player->rows()));
        player->type("y");
        ASSERT_TRUE(player->at("Your choice? "));
        player->type("q\r");
        const Ending ending = player->child().wait_end();
        EXPECT_EQ(ending.exit_code, 0);
    }
    EXPECT_EQ(files_in(games + "/players"), std::vector<std::string>{"pilot"});
    const std::vector<std::string> files = recordings();
    ASSERT_EQ(files.size(), static_cast<std::size_t>(players));
    std::vector<std::vector<std::string>> replayed;
    for (const std::string& file : files) {
        replayed.push_back(up_to_the_quit(replayed_rows(file)));
        // Readable by the folder's group (the watchers) and nobody else.
        EXPECT_EQ(fs::status(file).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << file;
    }
    // Games seeded in the same hundredth of a second are alike: compared as a whole.
    std::sort(seen.begin(), seen.end());
    std::sort(replayed.begin(), replayed.end());
    EXPECT_EQ(replayed, seen);
}

// A watcher over ssh on the watch port follows a live game: the briefing, then each turn
// within a second of the player's screen, and its end when the player quits.
TEST_F(Door, AWatcherFollowsALiveGame) {
    RemotePlayer player;
    ASSERT_TRUE(player.to_new_game());
    player.type("k");
    ASSERT_TRUE(player.at("COMMAND? "));
    PtyChild watcher(ssh(watch_port, {"-tt"}));
    ASSERT_TRUE(watcher.read_until("GOOD LUCK!"));
    ASSERT_TRUE(watcher.read_until("COMMAND? "));
    for (const char* keys : {"st\r", "ra\r"}) {
        const std::size_t from = watcher.output().size();
        player.type(keys);
        ASSERT_TRUE(player.at("COMMAND? "));
        const auto shown_to_player = std::chrono::steady_clock::now();
        ASSERT_TRUE(watcher.read_until("COMMAND? ", from + 1));
        const auto late = std::chrono::steady_clock::now() - shown_to_player;
        EXPECT_LT(late, std::chrono::seconds(1)) << keys;
        const std::vector<std::string> rows = ScreenModel(player.child().output()).all_rows();
        const std::vector<std::string> watched = ScreenModel(watcher.output()).all_rows();
        EXPECT_EQ(std::vector<std::string>(watched.end() - 8, watched.end()),
                  std::vector<std::string>(rows.end() - 8, rows.end()));
    }
    player.type("qu\ry");
    EXPECT_EQ(watcher.wait_end().exit_code, 0);
    ASSERT_TRUE(player.at("Your choice? "));
    player.type("q\r");
    EXPECT_EQ(player.child().wait_end().exit_code, 0);
}

// A client killed mid-game: sshd hangs up the game's terminal, the game ends within a few
// seconds, and its recording replays to where it stopped.
TEST_F(Door, AKilledClientLeavesNoGameBehind) {
    RemotePlayer player;
    ASSERT_TRUE(player.to_new_game());
    player.type("k");
    ASSERT_TRUE(player.at("COMMAND? "));
    player.type("st\r");
    ASSERT_TRUE(player.at("COMMAND? "));
    EXPECT_EQ(games_running(), 1);
    player.child().kill(SIGKILL);
    player.child().wait_end();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(poll_until([] { return games_running() == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5));
    const std::vector<std::string> files = recordings();
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::string> rows = replayed_rows(files.front());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "COMMAND? st"), rows.end());
}

// A shell asked for gets the game on a terminal and a refusal without one; a tunnel of any
// kind and sftp are refused.
TEST_F(Door, NoShellNoTunnelNoFiles) {
    PtyChild shell_on_terminal(ssh(play_port, {"-tt"}, {"bash"}));
    EXPECT_TRUE(shell_on_terminal.read_until("Your name? "));
    shell_on_terminal.send("pilot\r");
    EXPECT_TRUE(shell_on_terminal.read_until("Your choice? "));
    shell_on_terminal.send("n\r");
    EXPECT_TRUE(shell_on_terminal.read_until("** X-7 BOMBER GAME **"));
    shell_on_terminal.send("k");
    EXPECT_TRUE(shell_on_terminal.read_until("COMMAND? "));
    const std::size_t in_game = shell_on_terminal.output().size();
    shell_on_terminal.send("qu\ry");
    EXPECT_TRUE(shell_on_terminal.read_until("Your choice? ", in_game));
    shell_on_terminal.send("q\r");
    EXPECT_EQ(shell_on_terminal.wait_end().exit_code, 0);

    const PipedRun shell = run_piped(ssh(play_port, {"-T"}, {"bash"}), "echo x7-$((6*7))\n");
    EXPECT_EQ(shell.ending.exit_code, 1);
    EXPECT_EQ(shell.out, "");
    EXPECT_EQ(shell.err,
              "x7bomber: this game needs a terminal (UTF-8, 80 columns wide): ssh -t "
              "play@x7bomber.example.org\n");

    // The watch port's ForceCommand is the watcher's: a shell there gets nothing else.
    const PipedRun watch_shell = run_piped(ssh(watch_port, {"-T"}, {"sh", "-c", "id"}), "");
    EXPECT_EQ(watch_shell.out.find("uid="), std::string::npos) << watch_shell.out;

    const std::string target = "127.0.0.1:" + play_port;
    const std::vector<std::string> refused[] = {
        {"-W", target},                                                 // stdio forwarding
        {"-N", "-o", "ExitOnForwardFailure=yes", "-R", "0:" + target},  // remote forwarding
    };
    for (const auto& options : refused) {
        SCOPED_TRACE(options[options.size() - 2]);
        const PipedRun run = run_piped(ssh(play_port, options), "");
        EXPECT_NE(run.ending.exit_code, 0) << run.err;
        EXPECT_EQ(run.out.find("SSH-2.0"), std::string::npos);  // no banner came through
    }
    // A local forwarding listens on the client's side; what connects there gets nothing.
    const int port = free_port();
    ASSERT_GT(port, 0);
    PtyChild local_forward(
        ssh(play_port, {"-N", "-L", "127.0.0.1:" + std::to_string(port) + ":" + target}));
    std::string through;
    ASSERT_TRUE(poll_until([&] { return read_through(port, through); }));
    EXPECT_EQ(through.find("SSH-2.0"), std::string::npos) << through;
    local_forward.kill(SIGTERM);
    local_forward.wait_end();

    ScratchFolder local;
    write_file(local.path("batch"), "put " + local.path("batch") + " " + games + "/put\nls\n");
    const PipedRun sftp = run_piped(
        {"/usr/bin/sftp", "-F", "/dev/null", "-i", from_environment("DOOR_KEY"), "-P", play_port,
         "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
         "BatchMode=yes", "-b", local.path("batch"), from_environment("DOOR_USER") + "@127.0.0.1"},
        "");
    EXPECT_NE(sftp.ending.exit_code, 0);
    EXPECT_FALSE(fs::exists(games + "/put"));
}

// The name of the program that the parent of each process of the host's folder runs, by
// the mode (--host, --watch) of that process.
std::vector<std::pair<std::string, std::string>> parents_of_sessions() {
    std::vector<std::pair<std::string, std::string>> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string cmdline = read_file(entry.path().string() + "/cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        for (const char* mode : {"--host", "--watch"}) {
            if (cmdline.find(std::string(mode) + " " + games + " ") == std::string::npos) continue;
            const std::string stat = read_file(entry.path().string() + "/stat");
            const std::size_t after_name = stat.rfind(") ");
            if (after_name == std::string::npos) continue;
            int parent = 0;
            char state = 0;
            if (std::sscanf(stat.c_str() + after_name + 2, "%c %d", &state, &parent) != 2) continue;
            std::string comm = read_file("/proc/" + std::to_string(parent) + "/comm");
            while (comm.ends_with('\n')) comm.pop_back();
            parents.emplace_back(mode, comm);
        }
    }
    std::sort(parents.begin(), parents.end());
    return parents;
}

// The ForceCommands exec the program: sshd's session is the parent of each player's lobby
// and each watcher's program, and no shell stays behind for either.
TEST_F(Door, NoShellStaysBehindASession) {
    RemotePlayer player;
    ASSERT_TRUE(player.at("Your name? "));
    PtyChild watcher(ssh(watch_port, {"-tt"}));
    ASSERT_TRUE(watcher.read_until("No game is in progress."));
    const std::vector<std::pair<std::string, std::string>> parents = parents_of_sessions();
    ASSERT_EQ(parents.size(), 2u);
    for (const auto& [mode, parent] : parents) {
        EXPECT_TRUE(parent.starts_with("sshd")) << mode << " runs under " << parent;
    }
    watcher.send("q");
    EXPECT_EQ(watcher.wait_end().exit_code, 0);
    player.child().kill(SIGTERM);
    player.child().wait_end();
}

// Two keys are two players: each names itself once, and each has a folder of its own, its
// games with its name in theirs, its own log of missions with its name on every line, and
// its own list of missions in the lobby. A name is taken once.
TEST_F(Door, TwoKeysAreTwoPlayersWithGamesAndMissionsOfTheirOwn) {
    PlayerKey first, second, third;
    for (const auto& [key, name, missions] :
         {std::tuple(&first, "Ace", 2), std::tuple(&second, "bob", 1)}) {
        for (int i = 0; i < missions; ++i) {
            RemotePlayer player(key->path());
            ASSERT_TRUE(player.to_new_game(name));
            quit_a_mission(player);
            player.type("q\r");
            EXPECT_EQ(player.child().wait_end().exit_code, 0);
        }
    }
    RemotePlayer late(third.path());
    ASSERT_TRUE(late.at("Your name? "));
    late.type("ACE\r");
    ASSERT_TRUE(late.at("That name is taken"));
    late.type("cy\r");
    ASSERT_TRUE(late.at("Your choice? "));
    late.type("q\r");
    EXPECT_EQ(late.child().wait_end().exit_code, 0);

    EXPECT_EQ(files_in(games + "/players"), (std::vector<std::string>{"ace", "bob", "cy"}));
    for (const auto& [name, missions] : {std::pair("ace", 2u), std::pair("bob", 1u)}) {
        const std::vector<std::string> own = games_of("players/" + std::string(name));
        EXPECT_EQ(own.size(), missions) << name;
        for (const std::string& game : own) {
            EXPECT_TRUE(game.ends_with("." + std::string(name) + ".x7rec")) << game;
        }
        const std::vector<std::string> log =
            lines_of(read_file(games + "/players/" + name + "/history.tsv"));
        ASSERT_EQ(log.size(), missions + 1) << name;  // and the last line's end
        for (std::size_t i = 0; i < missions; ++i) {
            // When, the target, the ending, the time, the city bombed, the complexes, and the
            // game's file, which is the player's own and carries their name.
            EXPECT_EQ(count_of(log[i], "\t"), 6u) << log[i];
            EXPECT_NE(log[i].find("\tquit\t"), std::string::npos) << log[i];
            const std::string game = log[i].substr(log[i].rfind('\t') + 1);
            EXPECT_NE(std::find(own.begin(), own.end(), game), own.end()) << log[i];
        }
    }
    EXPECT_EQ(games_of("players/cy"), std::vector<std::string>{});

    // The key's name is known from then on, and its missions are its own.
    RemotePlayer again(first.path());
    ASSERT_TRUE(again.at("Your choice? "));
    EXPECT_NE(again.child().output().find("X-7 BOMBER  pilot ace"), std::string::npos);
    EXPECT_EQ(again.child().output().find("Your name? "), std::string::npos);
    again.type("m\r");
    ASSERT_TRUE(again.at("Enter: back? "));
    EXPECT_NE(again.child().output().find("2 missions, 0 landed"), std::string::npos);
    again.type("\r");
    ASSERT_TRUE(again.at("Your choice? "));
    again.type("q\r");
    EXPECT_EQ(again.child().wait_end().exit_code, 0);
}

// A login without a key is a guest's: it plays, with its game among the guests', and has
// no name, no missions of its own and nothing to resume.
TEST_F(Door, AGuestPlaysAndKeepsNothingOfItsOwn) {
    if (!guests) GTEST_SKIP() << "guests log in to an account of the harness's own (as root)";
    RemotePlayer guest("");  // the empty password is asked for by no prompt
    ASSERT_TRUE(guest.at("Your choice? "));
    const std::string menu = guest.child().output();
    EXPECT_NE(menu.find("X-7 BOMBER  guest"), std::string::npos);
    for (const char* not_offered : {"Your name? ", "Resume", "Your missions", "another key"}) {
        EXPECT_EQ(menu.find(not_offered), std::string::npos) << not_offered;
    }
    guest.type("n\r");
    ASSERT_TRUE(guest.at("** X-7 BOMBER GAME **"));
    quit_a_mission(guest);
    guest.type("q\r");
    EXPECT_EQ(guest.child().wait_end().exit_code, 0);
    EXPECT_EQ(games_of("guests").size(), 1u);
    // The guests' log of missions is the host's: its lines name a game that names no player.
    const std::vector<std::string> log = lines_of(read_file(games + "/guests/history.tsv"));
    ASSERT_EQ(log.size(), 2u);
    const std::string game = log.front().substr(log.front().rfind('\t') + 1);
    EXPECT_EQ(std::vector<std::string>{game}, games_of("guests"));
    EXPECT_EQ(count_of(game, "."), 1u) << game;
    EXPECT_EQ(files_in(games + "/players"), std::vector<std::string>{});
}

// Two players cut off mid-game: each is offered their own game, and resumes it, not the
// other's, which stays as it was.
TEST_F(Door, ADroppedPlayerResumesTheirOwnGame) {
    PlayerKey first, second;
    const auto cut_off = [](const PlayerKey& key, const char* name, const char* keys) {
        RemotePlayer player(key.path());
        ASSERT_TRUE(player.to_new_game(name));
        player.type("k");
        ASSERT_TRUE(player.at("COMMAND? "));
        player.type(keys);
        ASSERT_TRUE(player.at("COMMAND? "));
        player.child().kill(SIGKILL);
        player.child().wait_end();
        ASSERT_TRUE(poll_until([] { return games_running() == 0; }));
    };
    cut_off(first, "ace", "st\r");
    cut_off(second, "bob", "ra\r");
    // The sizes of the terminals kept beside the games went with their lobbies' hang-up.
    for (const char* folder : {"/players/ace", "/players/bob"}) {
        for (const std::string& name : files_in(games + folder)) {
            EXPECT_FALSE(name.ends_with(".terminal")) << folder << "/" << name;
        }
    }
    const std::vector<std::string> aces = games_of("players/ace");
    ASSERT_EQ(aces.size(), 1u);
    const std::string ace_game = read_file(games + "/players/ace/" + aces.front());

    RemotePlayer bob(second.path());
    ASSERT_TRUE(bob.at("Your choice? "));
    EXPECT_NE(bob.child().output().find("R  Resume your game, cut off"), std::string::npos);
    bob.type("r\r");
    ASSERT_TRUE(bob.at("CONTACTS:"));  // bob's RA, replayed
    ASSERT_TRUE(bob.at("COMMAND? "));
    EXPECT_EQ(bob.child().output().find("PHOENIX LEFT"), std::string::npos);  // ace's ST
    bob.type("qu\r");
    ASSERT_TRUE(bob.at("(y/n)"));
    bob.type("y");
    ASSERT_TRUE(bob.at("Your choice? "));
    // The game went on, kept whole in one file, and there is none to resume now.
    const std::size_t menu = bob.child().output().rfind("X-7 BOMBER  pilot bob");
    EXPECT_EQ(bob.child().output().find("Resume", menu), std::string::npos);
    bob.type("q\r");
    EXPECT_EQ(bob.child().wait_end().exit_code, 0);
    EXPECT_EQ(games_of("players/bob").size(), 1u);
    EXPECT_EQ(games_of("players/ace"), aces);
    EXPECT_EQ(read_file(games + "/players/ace/" + aces.front()), ace_game);
}

// The watchers' list names the players, and so does the lobby's; a game picked there is
// watched, and the lobby comes back when it ends.
TEST_F(Door, TheWatchListShowsThePlayersNames) {
    PlayerKey first, second;
    RemotePlayer ace(first.path()), bob(second.path());
    for (auto& [player, name] : {std::pair(&ace, "ace"), std::pair(&bob, "bob")}) {
        ASSERT_TRUE(player->to_new_game(name));
        player->type("k");
        ASSERT_TRUE(player->at("COMMAND? "));
    }
    const auto listed = [](const std::vector<std::string>& rows, const std::string& name) {
        return std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find("  " + name + " ") != row.npos;
        });
    };
    PtyChild watcher(ssh(watch_port, {"-tt"}));
    ASSERT_TRUE(watcher.read_until("Watch which game (1 to 2, or q to leave)? "));
    const std::vector<std::string> rows = ScreenModel(watcher.output()).all_rows();
    EXPECT_EQ(listed(rows, "ace"), 1);
    EXPECT_EQ(listed(rows, "bob"), 1);
    for (const std::string& row : rows) {
        if (row.find("  ace ") != row.npos) {
            EXPECT_NE(row.find("  ace  80x24  "), row.npos) << row;
        }
    }
    watcher.send("q\r");
    EXPECT_EQ(watcher.wait_end().exit_code, 0);

    RemotePlayer lobby;
    ASSERT_TRUE(lobby.at("Your name? "));
    lobby.type("cy\r");
    ASSERT_TRUE(lobby.at("W  Watch a game in progress (2)"));
    lobby.type("w\r");
    ASSERT_TRUE(lobby.at("Watch which (Enter: back)? "));
    const std::vector<std::string> list = lobby.rows();
    ASSERT_EQ(listed(list, "ace"), 1);
    EXPECT_EQ(listed(list, "bob"), 1);
    // Each with its player's terminal, as their ssh gave it: 80 by 24.
    for (const std::string& row : list) {
        if (row.find("  ace ") != row.npos || row.find("  bob ") != row.npos) {
            EXPECT_TRUE(row.ends_with("  80x24")) << row;
        }
    }
    const auto ace_row = std::find_if(list.begin(), list.end(), [&](const std::string& row) {
        return row.find("  ace ") != row.npos;
    });
    lobby.type(std::to_string(std::stoi(*ace_row)) + "\r");
    ASSERT_TRUE(lobby.at("COMMAND? "));
    ace.type("st\r");
    ASSERT_TRUE(lobby.at("PHOENIX LEFT"));
    ace.type("qu\ry");
    ASSERT_TRUE(lobby.at("Your choice? "));  // the game watched ended: the lobby again
    bob.type("qu\ry");
    for (RemotePlayer* player : {&ace, &bob}) ASSERT_TRUE(player->at("Your choice? "));
    for (RemotePlayer* player : {&ace, &bob, &lobby}) {
        player->type("q\r");
        EXPECT_EQ(player->child().wait_end().exit_code, 0);
    }
    // The games are over, and the sizes of their terminals gone.
    EXPECT_EQ(files_in(games + "/players/ace"),
              (std::vector<std::string>{games_of("players/ace").front(), "history.tsv"}));
}

// The lobby's watch list is drawn again while its player types nothing: a game begun after
// the list was drawn comes up in it without a key, and what was typed before stays, after
// the prompt and nowhere else, and chooses it.
TEST_F(Door, TheLobbysWatchListRefreshesByItself) {
    RemotePlayer lobby;
    ASSERT_TRUE(lobby.at("Your name? "));
    lobby.type("cy\r");
    ASSERT_TRUE(lobby.at("Your choice? "));
    lobby.type("w\r");
    ASSERT_TRUE(lobby.at("Watch which (Enter: back)? "));
    EXPECT_NE(lobby.child().output().find("No game is in progress."), std::string::npos);
    lobby.type("1");
    PlayerKey key;
    RemotePlayer ace(key.path());
    ASSERT_TRUE(ace.to_new_game("ace"));
    ace.type("k");
    ASSERT_TRUE(ace.at("COMMAND? "));
    const auto listed = [](const std::string& out) {
        const ScreenModel screen(out);
        const std::vector<std::string> rows = screen.all_rows();
        const auto prompt = static_cast<std::size_t>(screen.cursor_row());
        return std::any_of(rows.begin(), rows.end(),
                           [](const std::string& row) { return row.starts_with("  1  ace "); }) &&
               prompt < rows.size() && rows[prompt] == "Watch which (Enter: back)? 1" &&
               screen.cursor_column() == 29;
    };
    ASSERT_TRUE(lobby.child().read_until_output(listed)) << lobby.child().output();
    lobby.type("\r");
    ASSERT_TRUE(lobby.at("COMMAND? "));
    ace.type("qu\ry");
    ASSERT_TRUE(lobby.at("Your choice? "));
    for (RemotePlayer* player : {&ace, &lobby}) {
        ASSERT_TRUE(player == &lobby || player->at("Your choice? "));
        player->type("q\r");
        EXPECT_EQ(player->child().wait_end().exit_code, 0);
    }
}

// With no game in progress a watcher is told so, and waits for the next one.
TEST_F(Door, AWatcherWaitsForTheNextGame) {
    PtyChild watcher(ssh(watch_port, {"-tt"}));
    ASSERT_TRUE(watcher.read_until("No game is in progress. Waiting for the next one (q leaves)."));
    RemotePlayer player;
    ASSERT_TRUE(player.to_new_game());
    player.type("k");
    ASSERT_TRUE(watcher.read_until("GOOD LUCK!"));
    ASSERT_TRUE(watcher.read_until("COMMAND? "));
    player.type("qu\ry");
    EXPECT_EQ(watcher.wait_end().exit_code, 0);
    ASSERT_TRUE(player.at("Your choice? "));
    player.type("q\r");
    EXPECT_EQ(player.child().wait_end().exit_code, 0);
}

// Past the idle limit the game ends as a dropped connection does, with a line saying why,
// and the next login offers it for resume.
TEST_F(Door, TheIdleLimitEndsAGameThatResumes) {
    PlayerKey key;
    {
        RemotePlayer player(key.path(), limits_port);
        ASSERT_TRUE(player.to_new_game("idler"));
        player.type("k");
        ASSERT_TRUE(player.at("COMMAND? "));
        const auto waited_from = std::chrono::steady_clock::now();
        player.child().wait_end();
        EXPECT_GE(std::chrono::steady_clock::now() - waited_from, std::chrono::seconds(4));
        EXPECT_NE(player.child().output().find(
                      "x7bomber: no key for 4 s: the game stops here, and your next login "
                      "resumes it"),
                  std::string::npos);
    }
    ASSERT_TRUE(poll_until([] { return games_running() == 0; }));
    RemotePlayer back(key.path(), limits_port);
    ASSERT_TRUE(back.at("R  Resume your game, cut off"));
    ASSERT_TRUE(back.at("Your choice? "));
    back.type("r\r");
    ASSERT_TRUE(back.at("GOOD LUCK!"));
    ASSERT_TRUE(back.at("COMMAND? "));
    back.type("qu\r");
    ASSERT_TRUE(back.at("(y/n)"));
    back.type("y");
    ASSERT_TRUE(back.at("Your choice? "));
    back.type("q\r");
    EXPECT_EQ(back.child().wait_end().exit_code, 0);
}

// A game whose recording grows to the cap ends there with a line saying why; it is kept,
// replays, and is not offered for resume.
TEST_F(Door, TheRecordingCapEndsAGameCleanly) {
    PlayerKey key;
    RemotePlayer player(key.path(), limits_port);
    ASSERT_TRUE(player.to_new_game("flood"));
    player.type("k");
    ASSERT_TRUE(player.at("COMMAND? "));
    player.type("au\r");
    ASSERT_TRUE(player.at("AUTO PILOT"));
    player.type(std::string(3000, '1'));
    ASSERT_TRUE(
        player.at("x7bomber: this game's recording reached the host's limit of 16 KiB: "
                  "the game ends here, kept and replayable"));
    ASSERT_TRUE(player.at("Press Enter? "));
    player.type("\r");
    ASSERT_TRUE(player.at("Your choice? "));
    const std::size_t menu = player.child().output().rfind("X-7 BOMBER  pilot flood");
    EXPECT_EQ(player.child().output().find("Resume", menu), std::string::npos);
    player.type("q\r");
    EXPECT_EQ(player.child().wait_end().exit_code, 0);

    const std::vector<std::string> kept = games_of("players/flood");
    ASSERT_EQ(kept.size(), 1u);
    const std::string path = games + "/players/flood/" + kept.front();
    EXPECT_GE(fs::file_size(path), 16u * 1024);
    EXPECT_LT(fs::file_size(path), 20u * 1024);
    const PipedRun replayed = run_piped({binary, "--replay", path}, "");
    EXPECT_EQ(replayed.ending.exit_code, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("TIME FOR  AUTO PILOT (S,M,H)? 1111"), std::string::npos);
}

// Above the host's cap on all its games (1 MiB on the limits port), a new mission removes
// the guests' oldest game first, though a player's is older, and then the player's oldest
// beyond their newest five.
TEST_F(Door, TheHostsCapRemovesGuestsGamesFirst) {
    PlayerKey key;
    RemotePlayer player(key.path(), limits_port);
    ASSERT_TRUE(player.at("Your name? "));
    player.type("hoard\r");
    ASSERT_TRUE(player.at("Your choice? "));
    const passwd* account = ::getpwnam(from_environment("DOOR_USER").c_str());
    ASSERT_NE(account, nullptr);
    const auto plant = [&](const std::string& path) {
        write_file(path, std::string(300 * 1024, 'x'));
        ASSERT_EQ(::chown(path.c_str(), account->pw_uid, account->pw_gid), 0) << path;
    };
    std::vector<std::string> hoard;
    for (int second = 0; second < 6; ++second) {
        hoard.push_back("2026-01-01T00-00-0" + std::to_string(second) + "Z-1.hoard.x7rec");
        plant(games + "/players/hoard/" + hoard.back());
    }
    plant(games + "/guests/2026-06-01T00-00-00Z-1.x7rec");
    player.type("n\r");
    ASSERT_TRUE(player.at("** X-7 BOMBER GAME **"));
    EXPECT_EQ(games_of("guests"), std::vector<std::string>{});
    std::vector<std::string> kept = games_of("players/hoard");
    ASSERT_EQ(kept.size(), 6u);  // the newest five planted, and the game begun now
    EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.begin() + 5),
              std::vector<std::string>(hoard.begin() + 1, hoard.end()));
    quit_a_mission(player);
    player.type("q\r");
    EXPECT_EQ(player.child().wait_end().exit_code, 0);
}

// A game ended at the recording cap is no game to resume, and hides none: the player's
// older game that was cut off is still offered, and resumed.
TEST_F(Door, ACappedGameHidesNoCutOffGame) {
    PlayerKey key;
    {
        RemotePlayer player(key.path(), limits_port);
        ASSERT_TRUE(player.to_new_game("flood"));
        player.type("k");
        ASSERT_TRUE(player.at("COMMAND? "));
        player.type("st\r");
        ASSERT_TRUE(player.at("COMMAND? "));
        player.child().kill(SIGKILL);
        player.child().wait_end();
        ASSERT_TRUE(poll_until([] { return games_running() == 0; }));
    }
    RemotePlayer player(key.path(), limits_port);
    ASSERT_TRUE(player.at("R  Resume your game, cut off"));
    ASSERT_TRUE(player.at("Your choice? "));
    player.type("n\r");
    ASSERT_TRUE(player.at("** X-7 BOMBER GAME **"));
    player.type("k");
    ASSERT_TRUE(player.at("COMMAND? "));
    player.type("au\r");
    ASSERT_TRUE(player.at("AUTO PILOT"));
    player.type(std::string(3000, '1'));
    ASSERT_TRUE(player.at("Press Enter? "));
    player.type("\r");
    ASSERT_TRUE(player.at("R  Resume your game, cut off"));
    ASSERT_TRUE(player.at("Your choice? "));
    player.type("r\r");
    ASSERT_TRUE(player.at("PHOENIX LEFT"));  // the cut-off game's ST, replayed
    ASSERT_TRUE(player.at("COMMAND? "));
    player.type("qu\ry");
    ASSERT_TRUE(player.at("Your choice? "));
    player.type("q\r");
    EXPECT_EQ(player.child().wait_end().exit_code, 0);
}

// The hall of fame lists the players and the missions they flew, on standard output and in
// the lobby.
TEST_F(Door, TheHallOfFameListsTheMissionsPlayed) {
    PlayerKey first, second;
    for (const auto& [key, name, missions] :
         {std::tuple(&first, "ace", 2), std::tuple(&second, "bob", 1)}) {
        for (int i = 0; i < missions; ++i) {
            RemotePlayer player(key->path());
            ASSERT_TRUE(player.to_new_game(name));
            quit_a_mission(player);
            player.type("q\r");
            EXPECT_EQ(player.child().wait_end().exit_code, 0);
        }
    }
    const std::string rows[] = {"ace                          0     -         2",
                                "bob                          0     -         1"};
    const PipedRun hall = run_piped({binary, "--host", games, "--hall-of-fame"}, "");
    EXPECT_EQ(hall.ending.exit_code, 0) << hall.err;
    for (const std::string& row : rows) EXPECT_NE(hall.out.find(row + "\n"), std::string::npos);

    RemotePlayer player(second.path());
    ASSERT_TRUE(player.at("Your choice? "));
    player.type("h\r");
    ASSERT_TRUE(player.at("Enter: back? "));
    const std::vector<std::string> shown = player.rows();
    for (const std::string& row : rows) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << row;
    }
    player.type("\r");
    ASSERT_TRUE(player.at("Your choice? "));
    player.type("q\r");
    EXPECT_EQ(player.child().wait_end().exit_code, 0);
}

// A second key joins its player by a code that a session of the name shows: the new key
// answers the name question with it, and is that player from then on.
TEST_F(Door, ASecondKeyJoinsItsPlayerByACode) {
    PlayerKey first, second;
    RemotePlayer ace(first.path());
    ASSERT_TRUE(ace.at("Your name? "));
    ace.type("ace\r");
    ASSERT_TRUE(ace.at("Your choice? "));
    ace.type("k\r");
    ASSERT_TRUE(ace.at("Enter: back? "));
    std::string code;
    for (const std::string& row : ace.rows()) {
        if (row.size() == 13 && row.starts_with("    ") && row[8] == '-') code = row.substr(4);
    }
    ASSERT_EQ(code.size(), 9u);
    ace.type("\r");
    ASSERT_TRUE(ace.at("Your choice? "));

    RemotePlayer other(second.path());
    ASSERT_TRUE(other.at("Your name? "));
    other.type(code + "\r");
    ASSERT_TRUE(other.at("X-7 BOMBER  pilot ace"));
    ASSERT_TRUE(other.at("Your choice? "));
    for (RemotePlayer* player : {&ace, &other}) {
        player->type("q\r");
        EXPECT_EQ(player->child().wait_end().exit_code, 0);
    }
    // The code works once: a third key gets no name by it.
    PlayerKey third;
    RemotePlayer late(third.path());
    ASSERT_TRUE(late.at("Your name? "));
    late.type(code + "\r");
    ASSERT_TRUE(late.at("That code is not one in use."));
    late.child().kill(SIGTERM);
    late.child().wait_end();
    EXPECT_EQ(files_in(games + "/players"), std::vector<std::string>{"ace"});
    std::vector<std::string> keys = files_in(games + "/keys");
    std::erase(keys, ".lock");
    EXPECT_EQ(keys.size(), 2u);  // the two keys of ace, and not the third
}

}  // namespace
}  // namespace x7::test
