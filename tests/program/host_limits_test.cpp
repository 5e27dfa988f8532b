// The host's limits on a game: a wait for a key past the idle limit ends the program as a
// hang-up does, with its line; a key in time disarms it; a recording grown to the cap ends
// the input.
#include "program/host_limits.hpp"

#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/files.hpp"
#include "tests/support/test_device.hpp"

namespace x7::test {
namespace {

// A device whose wait for a key lasts until a signal, or gives a key at once; whose timed
// wait lasts its time and finds no key.
class WaitingDevice final : public ForwardingDevice {
public:
    WaitingDevice(Device& inner, bool key_at_once)
        : ForwardingDevice(inner), at_once_(key_at_once) {}
    KeyPoll wait_key() override {
        if (!at_once_) ::pause();
        return KeyPoll{KeyPoll::Status::key, char_key('k')};
    }
    KeyPoll wait_key_for(long milliseconds) override {
        ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
        return {};
    }

private:
    bool at_once_;
};

struct Child {
    int status = 0;
    std::string err;
    std::chrono::steady_clock::duration took{};
};

// In a child process: a wait for a key through the idle limit of 1 s, then 2 s more; or,
// `timed`, ten timed waits of 300 ms that find no key.
Child wait_in_a_child(bool key_at_once, bool timed = false) {
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        TestDevice screen;
        WaitingDevice waiting(screen, key_at_once);
        // The lobby's waits are timed (its lists are drawn again), a game's are not.
        IdleLimitDevice idle(waiting, 1, timed ? idle_lobby_ends : idle_game_ends);
        if (timed) {
            for (int i = 0; i < 10; ++i) idle.wait_key_for(300);
            ::_exit(0);
        }
        const KeyPoll key = idle.wait_key();
        ::sleep(2);
        ::_exit(key.status == KeyPoll::Status::key ? 0 : 1);
    }
    ::close(err[1]);
    Child ended;
    char buffer[256];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) ended.err.append(buffer, n);
    ::close(err[0]);
    ::waitpid(child, &ended.status, 0);
    ended.took = std::chrono::steady_clock::now() - start;
    return ended;
}

TEST(IdleLimit, AWaitTooLongEndsAsAHangUp) {
    const Child idle = wait_in_a_child(false);
    ASSERT_TRUE(WIFSIGNALED(idle.status));
    EXPECT_EQ(WTERMSIG(idle.status), SIGHUP);
    EXPECT_EQ(idle.err,
              "\r\nx7bomber: no key for 1 s: the game stops here, and your next login resumes "
              "it\r\n");
    EXPECT_GE(idle.took, std::chrono::seconds(1));

    // A key within the limit: nothing fires afterwards, however long the program then runs.
    const Child busy = wait_in_a_child(true);
    ASSERT_TRUE(WIFEXITED(busy.status));
    EXPECT_EQ(WEXITSTATUS(busy.status), 0);
    EXPECT_EQ(busy.err, "");

    // Timed waits without a key, as a screen drawn again while it waits makes, are one wait.
    const Child redrawn = wait_in_a_child(false, true);
    ASSERT_TRUE(WIFSIGNALED(redrawn.status));
    EXPECT_EQ(WTERMSIG(redrawn.status), SIGHUP);
    EXPECT_GE(redrawn.took, std::chrono::seconds(1));
    // The lobby has no game to resume, and says so.
    EXPECT_EQ(redrawn.err, "\r\nx7bomber: no key for 1 s: the session ends here\r\n");
}

TEST(RecordingCap, TheInputEndsOnceTheRecordingHasGrownToIt) {
    ScratchFolder scratch;
    const int fd = ::open(scratch.path("game").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "0123456789", 10), 10);
    TestDevice keys(std::string(500, 'a'));
    RecordingCapDevice cap(keys, fd, 50);
    EXPECT_EQ(cap.wait_key().status, KeyPoll::Status::key);
    EXPECT_EQ(cap.poll_key().status, KeyPoll::Status::key);
    EXPECT_FALSE(cap.reached());
    const std::string more(100, 'x');
    ASSERT_EQ(::write(fd, more.data(), more.size()), 100);
    // Looked at every so many keys: a few more pass, then none.
    int passed = 0;
    while (cap.wait_key().status == KeyPoll::Status::key) ++passed;
    EXPECT_LT(passed, 64);
    EXPECT_TRUE(cap.reached());
    EXPECT_EQ(cap.poll_key().status, KeyPoll::Status::ended);
    EXPECT_EQ(cap.wait_answer_key().status, KeyPoll::Status::ended);
    ::close(fd);
}

}  // namespace
}  // namespace x7::test
