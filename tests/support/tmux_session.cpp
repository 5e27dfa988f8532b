/*
 * Drives a tmux server through its command line and reads the screen back as text. Each action or
 * query is a tmux() call, which runs the tmux program through run_piped() on the socket name made
 * by the constructor. The program in the window may react only after such a call has returned, so
 * resize() and the wait functions ask again and again through poll_until(). If tmux is not found,
 * the constructor stops early and started() stays false.
 */
#include "tests/support/tmux_session.hpp"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tests/support/child_process.hpp"

namespace x7::test {

namespace {

constexpr auto limit = std::chrono::seconds(20);  // only turns a hang into a failure

std::string find_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH stands for the current folder.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool poll_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The deadline is looked at only after `done` has failed, so a condition that already
        // holds succeeds at once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::poll(nullptr, 0, 10);
    }
    return true;
}

const std::string& tmux_program() {
    static const std::string program = find_in_path("tmux");
    return program;
}

TmuxSession::TmuxSession(int columns, int rows, const std::vector<std::string>& command) {
    static int sessions = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps apart
    // the sessions of one program, as in "x7test-4242-1" and "x7test-4242-2".
    socket_ = "x7test-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions);
    if (tmux_program().empty()) return;
    std::vector<std::string> args = {
        "new-session", "-d", "-s", "x7", "-x", std::to_string(columns), "-y", std::to_string(rows)};
    args.insert(args.end(), command.begin(), command.end());
    tmux(args);
    // No status line, and the size stays as set whatever clients come and go.
    tmux({"set-option", "-g", "status", "off"});
    tmux({"set-option", "-g", "window-size", "manual"});
    // The window was made before the status line was turned off, so its size is set again now that
    // no row goes to that line.
    tmux({"resize-window", "-t", "x7", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    // Only a live pane has a process id to print; no output means that the session did not come
    // up.
    started_ = !tmux({"display-message", "-p", "-t", "x7", "#{pane_pid}"}).empty();
}

TmuxSession::~TmuxSession() {
    if (!tmux_program().empty()) tmux({"kill-server"});
}

std::string TmuxSession::tmux(std::vector<std::string> args) const {
    // These go in front because tmux takes its server options before the name of the command.
    args.insert(args.begin(), {tmux_program(), "-L", socket_, "-f", "/dev/null"});
    return run_piped(args, "").out;
}

void TmuxSession::type(std::string_view text) {
    // With -l tmux takes the text literally: "Enter" is typed as five letters, not pressed as a
    // key.
    tmux({"send-keys", "-t", "x7", "-l", std::string(text)});
}

void TmuxSession::press(const std::string& key) { tmux({"send-keys", "-t", "x7", key}); }

// tmux redraws its own screen at once but tells the pane's terminal later, and only then
// does the program get its SIGWINCH: the resize is done when the terminal has the size.
void TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "x7", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    const std::string terminal =
        "/proc/" + tmux({"display-message", "-p", "-t", "x7", "#{pane_pid}"});
    // tmux ends its answer with a newline, which is cut off here: "/proc/4242\n" becomes
    // "/proc/4242/fd/0", the standard input of the pane's process.
    const std::string path = terminal.substr(0, terminal.find('\n')) + "/fd/0";
    poll_until([&] {
        // O_NOCTTY keeps the pane's terminal from becoming the controlling terminal of the test.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        winsize size{};
        const bool done = fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 &&
                          size.ws_col == columns && size.ws_row == rows;
        if (fd >= 0) ::close(fd);
        return done;
    });
}

std::vector<std::string> TmuxSession::rows() const {
    std::istringstream screen(tmux({"capture-pane", "-p", "-t", "x7"}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(screen, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int TmuxSession::cursor_x() const {
    // atoi stops at the newline after the number, and gives 0 when tmux printed nothing.
    return std::atoi(tmux({"display-message", "-p", "-t", "x7", "#{cursor_x}"}).c_str());
}

int TmuxSession::cursor_y() const {
    return std::atoi(tmux({"display-message", "-p", "-t", "x7", "#{cursor_y}"}).c_str());
}

bool TmuxSession::wait_for(std::string_view text) const {
    return poll_until([&] {
        std::string screen;
        for (const std::string& row : rows()) screen += row;
        return screen.find(text) != std::string::npos;
    });
}

// rows() drops trailing blanks, so they must go from `text` too: a prompt given as "Name? " could
// otherwise never match.
bool TmuxSession::wait_for_row_end(std::string_view text) const {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return poll_until([&] {
        const std::vector<std::string> lines = rows();
        // Going up from the bottom, the first row that is not blank decides alone; a blank screen
        // counts as not yet.
        for (auto row = lines.rbegin(); row != lines.rend(); ++row) {
            if (!row->empty()) return row->ends_with(text);
        }
        return false;
    });
}

}  // namespace x7::test
