// The game as an SSH door, through Debian's real sshd serving the shipped drop-in
// (tests/door/sshd_harness.sh starts it; .ci/door runs this program beside it): players at
// once, a watcher following a live game, a client killed mid-game, and the requests that
// must get the game or a refusal and never a shell or a tunnel.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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

// The ssh client for the port, with `options` before the destination and `command` after.
std::vector<std::string> ssh(const std::string& port, std::vector<std::string> options,
                             const std::vector<std::string>& command = {}) {
    std::vector<std::string> args = {"/usr/bin/ssh",
                                     "-F",
                                     "/dev/null",
                                     "-i",
                                     from_environment("DOOR_KEY"),
                                     "-p",
                                     port,
                                     "-o",
                                     "StrictHostKeyChecking=no",
                                     "-o",
                                     "UserKnownHostsFile=/dev/null",
                                     "-o",
                                     "BatchMode=yes",
                                     "-o",
                                     "LogLevel=ERROR"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(from_environment("DOOR_USER") + "@127.0.0.1");
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// The games in the games folder; the log of missions beside them is none.
std::vector<std::string> recordings() {
    std::vector<std::string> paths;
    for (const std::string& name : files_in(games)) {
        if (name.ends_with(".x7rec")) paths.push_back(games + "/" + name);
    }
    return paths;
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
        std::error_code ignored;
        for (const std::string& name : files_in(games)) fs::remove(games + "/" + name, ignored);
    }
};

// A player over `ssh -tt` on a pseudo-terminal of its own, at the title.
class RemotePlayer {
public:
    RemotePlayer() : child_(ssh(play_port, {"-tt"})) {}
    bool at(std::string_view text) { return child_.read_until(text, mark_); }
    void type(std::string_view keys) {
        mark_ = child_.output().size();
        child_.send(keys);
    }
    PtyChild& child() { return child_; }

private:
    PtyChild child_;
    std::size_t mark_ = 0;
};

// Twenty players at once, each a short game through to the quit question: every one ends
// with status 0, and the folder holds a recording of each game that replays to the screen
// its player saw.
TEST_F(Door, TwentyPlayersAtOnce) {
    constexpr int players = 20;
    std::vector<std::unique_ptr<RemotePlayer>> remote;
    for (int i = 0; i < players; ++i) remote.push_back(std::make_unique<RemotePlayer>());
    const std::pair<std::string, std::string> steps[] = {{"", "** X-7 BOMBER GAME **"},
                                                         {"k", "COMMAND? "},
                                                         {"st\r", "PHOENIX LEFT"},
                                                         {"qu\r", "(y/n)"}};
    for (const auto& [keys, answer] : steps) {
        for (auto& player : remote) {
            if (!keys.empty()) player->type(keys);
        }
        for (auto& player : remote) ASSERT_TRUE(player->at(answer)) << answer;
    }
    std::vector<std::vector<std::string>> seen;
    for (auto& player : remote) {
        player->type("y");
        const Ending ending = player->child().wait_end();
        EXPECT_EQ(ending.exit_code, 0);
        seen.push_back(ScreenModel(player->child().output()).all_rows());
    }
    const std::vector<std::string> files = recordings();
    ASSERT_EQ(files.size(), static_cast<std::size_t>(players));
    std::vector<std::vector<std::string>> replayed;
    for (const std::string& file : files) {
        replayed.push_back(replayed_rows(file));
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
    ASSERT_TRUE(player.at("** X-7 BOMBER GAME **"));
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
    EXPECT_EQ(player.child().wait_end().exit_code, 0);
    EXPECT_EQ(watcher.wait_end().exit_code, 0);
}

// A client killed mid-game: sshd hangs up the game's terminal, the game ends within a few
// seconds, and its recording replays to where it stopped.
TEST_F(Door, AKilledClientLeavesNoGameBehind) {
    RemotePlayer player;
    ASSERT_TRUE(player.at("** X-7 BOMBER GAME **"));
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
    EXPECT_TRUE(shell_on_terminal.read_until("** X-7 BOMBER GAME **"));
    shell_on_terminal.send("k");
    EXPECT_TRUE(shell_on_terminal.read_until("COMMAND? "));
    shell_on_terminal.send("qu\ry");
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

}  // namespace
}  // namespace x7::test
