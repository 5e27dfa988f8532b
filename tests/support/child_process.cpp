#include "tests/support/child_process.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "devices/posix_io.hpp"
#include "tests/support/files.hpp"

namespace x7::test {

namespace {

// Long enough for any machine; it only turns a hang into a failure.
constexpr auto limit = std::chrono::seconds(20);
using Clock = std::chrono::steady_clock;

// No program a test runs keeps games or missions in the state folder of whoever runs the
// tests: HOME and XDG_STATE_HOME name a folder of this test run's own, removed with it. A
// test that looks into the state folder gives its child one of its own (with env).
[[maybe_unused]] const bool state_folder_isolated = [] {
    static const ScratchFolder home;
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_STATE_HOME", home.path("state").c_str(), 1);
    return true;
}();

int milliseconds_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

[[noreturn]] void exec(const std::vector<std::string>& args) {
    // The program keeps a signal ignored that was ignored when it started (nohup), so the
    // child starts with every signal at its default and none blocked, however the tests
    // themselves were started (a background job ignores SIGINT and SIGQUIT); a test that
    // wants one ignored says so in the child's own shell (trap '' HUP).
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP,
                    SIGTTIN, SIGTTOU}) {
        ::signal(sig, SIG_DFL);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

Ending ending_of(int status) {
    Ending ending;
    if (WIFEXITED(status)) ending.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    return ending;
}

// Reaps the child, killing it once the deadline has passed.
Ending reap(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            Ending ending = ending_of(status);
            ending.timed_out = true;
            return ending;
        }
        ::poll(nullptr, 0, 5);
    }
    return ending_of(status);
}

// Takes what is ready on fd; at its end (or a failure) closes it and sets it to -1.
bool drain(int& fd, std::string& into) {
    char buffer[4096];
    const posix_io::ReadResult got = posix_io::read_some(fd, buffer, sizeof buffer, 0);
    switch (got.status) {
        case posix_io::ReadResult::Status::data: into.append(buffer, got.size); return true;
        case posix_io::ReadResult::Status::timed_out:
        case posix_io::ReadResult::Status::woken:
        case posix_io::ReadResult::Status::ready: return true;
        case posix_io::ReadResult::Status::ended:
        case posix_io::ReadResult::Status::failed: break;
    }
    ::close(fd);
    fd = -1;
    return false;
}

// Runs the child with `child_in` as its standard input (-1: none) and writes `input` to
// `to_child`, the other end of that input's pipe (-1: no pipe); both are closed here.
PipedRun run(const std::vector<std::string>& args, int child_in, int to_child,
             std::string_view input, Output output) {
    ::signal(SIGPIPE, SIG_IGN);
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (child_in < 0) {
            ::close(0);
        } else {
            ::dup2(child_in, 0);
        }
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        exec(args);
    }
    if (child_in >= 0) ::close(child_in);
    ::close(out[1]);
    ::close(err[1]);
    if (output == Output::closed) {
        ::close(out[0]);
        out[0] = -1;
    }
    if (to_child >= 0) ::fcntl(to_child, F_SETFL, O_NONBLOCK);

    PipedRun run;
    const auto deadline = Clock::now() + limit;
    std::size_t written = 0;
    if (input.empty() || to_child < 0) {
        if (to_child >= 0) ::close(to_child);
        to_child = -1;
        run.input_taken = true;
    }
    while ((to_child >= 0 || out[0] >= 0 || err[0] >= 0) && Clock::now() < deadline) {
        pollfd fds[3] = {{to_child, POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (::poll(fds, 3, milliseconds_left(deadline)) <= 0) continue;
        if (fds[0].revents != 0) {
            const ssize_t n = ::write(to_child, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                run.input_taken = written == input.size();
                ::close(to_child);
                to_child = -1;
            }
        }
        if (fds[1].revents != 0) drain(out[0], run.out);
        if (fds[2].revents != 0) drain(err[0], run.err);
    }
    for (int fd : {to_child, out[0], err[0]}) {
        if (fd >= 0) ::close(fd);
    }
    run.ending = reap(pid, deadline);
    return run;
}

}  // namespace

PipedRun run_piped(const std::vector<std::string>& args, std::string_view input, Output output,
                   Input stdin_kind) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return {};
    if (stdin_kind == Input::closed) ::close(in[0]);
    return run(args, stdin_kind == Input::closed ? -1 : in[0], in[1], input, output);
}

PipedRun run_on_file(const std::vector<std::string>& args, const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    return run(args, file, -1, {}, Output::captured);
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

PtyChild::PtyChild(const std::vector<std::string>& args, bool own_session) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave_, &initial_);
    pid_ = ::fork();
    if (pid_ == 0) {
        const rlimit no_core{0, 0};  // SIGQUIT leaves no core file behind
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (own_session) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
        } else {
            ::setpgid(0, 0);
        }
        for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
        ::close(master_);
        ::close(slave_);
        // The terminal is an xterm to the program, whatever the tests' own environment says;
        // a test that wants another TERM sets it with env.
        ::setenv("TERM", "xterm", 1);
        exec(args);
    }
}

PtyChild::~PtyChild() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

termios PtyChild::settings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
}

bool PtyChild::wait_for_settings(bool (*wanted)(const termios&)) const {
    const auto deadline = Clock::now() + limit;
    while (!wanted(settings())) {
        if (Clock::now() > deadline) return false;
        ::poll(nullptr, 0, 5);
    }
    return true;
}

void PtyChild::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtyChild::kill(int sig) { ::kill(pid_, sig); }

void PtyChild::hang_up() {
    read_written();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool PtyChild::read_some(int timeout_ms) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

void PtyChild::read_written() {
    // A read that finds nothing pushes what the terminal still holds on its way to this
    // side first; poll() does not, so it may miss the last output of a child that has
    // just stopped or ended.
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) {
        output_.append(buffer, static_cast<std::size_t>(n));
    }
    ::fcntl(master_, F_SETFL, flags);
}

bool PtyChild::read_until(std::string_view text, std::size_t from) {
    const auto deadline = Clock::now() + limit;
    while (output_.find(text, from) == std::string::npos) {
        if (Clock::now() > deadline) return false;
        read_some(milliseconds_left(deadline));
    }
    return true;
}

bool PtyChild::read_until_output(const std::function<bool(const std::string&)>& done) {
    const auto deadline = Clock::now() + limit;
    while (!done(output_)) {
        if (Clock::now() > deadline) return false;
        read_some(milliseconds_left(deadline));
    }
    return true;
}

bool PtyChild::read_until_transcript(std::string_view transcript) {
    const std::vector<std::string> lines = lines_of(transcript);
    std::string marker = lines.back();
    if (marker.empty() && lines.size() > 1) marker = lines[lines.size() - 2] + "\n";
    if (const std::size_t prompt_end = marker.rfind("? "); prompt_end != std::string::npos) {
        marker.erase(prompt_end + 2);
    }
    std::size_t wanted = 0;
    for (std::size_t at = transcript.find(marker); at != std::string_view::npos;
         at = transcript.find(marker, at + marker.size())) {
        ++wanted;
    }
    std::string terminal_marker = marker;
    if (terminal_marker.ends_with("\n")) terminal_marker.insert(marker.size() - 1, "\r");
    std::size_t from = 0;
    for (std::size_t seen = 0; seen < wanted; ++seen) {
        if (!read_until(terminal_marker, from)) return false;
        from = output_.find(terminal_marker, from) + terminal_marker.size();
    }
    return true;
}

bool PtyChild::wait_stopped() {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < deadline) {
        if (::waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_) {
            read_written();
            return WIFSTOPPED(status);
        }
        read_some(5);
    }
    return false;
}

Ending PtyChild::wait_end(bool reading) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        if (Clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            Ending ending = ending_of(status);
            ending.timed_out = true;
            return ending;
        }
        if (reading) {
            read_some(5);
        } else {
            ::usleep(5000);
        }
    }
    pid_ = -1;
    if (reading) read_written();
    return ending_of(status);
}

std::size_t PtyChild::unread() const {
    int count = 0;
    if (::ioctl(master_, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

}  // namespace x7::test
