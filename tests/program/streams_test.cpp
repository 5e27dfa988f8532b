// The program's standard streams when they are not plain blocking pipes: streams that fail
// (a full disk, a closed descriptor, a directory), non-blocking ones, and an ignored hang-up.
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;
const std::string keys = "\nst\nqu\ny";

// A failed read or write is said once on standard error and gives status 1; a write that
// goes through (to /dev/null) is no failure. The quiet ends are tests/program/exits_test.cpp's.
TEST(Streams, AFailedReadOrWriteIsReportedWithStatus1) {
    struct Case {
        const char* shell;  // run by sh with the program as $0
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"exec \"$0\" --seed 1 > /dev/full", 1, "x7bomber: write error: No space left on device\n"},
        {"exec \"$0\" --seed 1 >&-", 1, "x7bomber: write error: Bad file descriptor\n"},
        {"f=$(mktemp) && ulimit -f 1 && \"$0\" --seed 1 > \"$f\"; s=$?; rm -f \"$f\"; exit $s", 1,
         "x7bomber: write error: File too large\n"},
        {"exec \"$0\" --seed 1 < / > /dev/null", 1, "x7bomber: read error: Is a directory\n"},
        {"exec \"$0\" --help > /dev/full", 1, "x7bomber: write error: No space left on device\n"},
        {"exec \"$0\" --version > /dev/full", 1,
         "x7bomber: write error: No space left on device\n"},
        {"exec \"$0\" --seed 1 > /dev/null", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        const PipedRun run = run_piped({"/bin/sh", "-c", c.shell, binary}, keys);
        EXPECT_EQ(run.ending.exit_code, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

// Standard input and output of the file descriptions given, the keys written to `feed` in
// small pieces with pauses and the output read from `drain` in small pieces with pauses;
// both descriptions are non-blocking, so the program meets EAGAIN on both sides.
struct SlowRun {
    int status = -1;
    std::string out;
};

SlowRun run_slowly(const std::vector<std::string>& args, const std::string& input) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {};
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);  // a small pipe fills at once
    for (int fd : {in[0], in[1], out[0], out[1]}) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    SlowRun run;
    std::size_t written = 0;
    int feed = in[1];
    int drain = out[0];
    while (drain >= 0) {
        pollfd fds[2] = {{feed, POLLOUT, 0}, {drain, POLLIN, 0}};
        if (::poll(fds, 2, 20000) <= 0) break;  // only a hang ends here
        if (feed >= 0 && fds[0].revents != 0) {
            const ssize_t n = ::write(feed, input.data() + written,
                                      std::min<std::size_t>(32, input.size() - written));
            if (n > 0) written += static_cast<std::size_t>(n);
            if (written == input.size() || (n < 0 && errno != EAGAIN)) {
                ::close(feed);
                feed = -1;
            }
        }
        if (fds[1].revents != 0) {
            char buffer[700];
            const ssize_t n = ::read(drain, buffer, sizeof buffer);
            if (n > 0) run.out.append(buffer, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                ::close(drain);
                drain = -1;
            }
        }
        ::poll(nullptr, 0, 1);  // slowly
    }
    if (feed >= 0) ::close(feed);
    if (drain >= 0) ::close(drain);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Streams, NonBlockingInputAndOutputLoseNothing) {
    const std::string session = read_file(X7_SOURCE_DIR "/bench/long_session.keys");
    ASSERT_FALSE(session.empty());
    const std::vector<std::string> args = {binary, "--seed", "45296.78"};
    const PipedRun blocking = run_piped(args, session);
    ASSERT_EQ(blocking.ending.exit_code, 0);
    ASSERT_GT(blocking.out.size(), 65536u);  // more than a pipe holds
    const SlowRun slow = run_slowly(args, session);
    EXPECT_EQ(slow.status, 0);
    EXPECT_EQ(slow.out.size(), blocking.out.size());
    EXPECT_TRUE(slow.out == blocking.out);
}

// A hang-up that was ignored when the program started (nohup, trap '' HUP) stays ignored:
// the game goes on and ends by its own way.
TEST(Streams, AnIgnoredHangUpStaysIgnored) {
    PtyChild child({"/bin/sh", "-c", "trap '' HUP; exec \"$0\" --seed 45296.78", binary});
    ASSERT_TRUE(child.read_until("CHANGE"));
    child.send("\r");
    ASSERT_TRUE(child.read_until("COMMAND? "));
    child.kill(SIGHUP);
    child.send("qu\ry");
    ASSERT_TRUE(child.read_until("Quit, are you sure?(y/n)"));
    EXPECT_TRUE(exited_cleanly(child));
}

}  // namespace
}  // namespace x7::test
