// The ANSI terminal's keys under a flood: however much input waits, only so many keys are
// decoded ahead of the game, and the rest stays with the terminal until the game takes them,
// each in its order.
#include "devices/ansi_terminal.hpp"

#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

TEST(AnsiTerminal, AFloodOfInputWaitsWithTheTerminal) {
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    const int screen = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(screen, 0);
    const std::string flood(60000, 'x');  // within what a pipe holds
    ASSERT_EQ(::write(keys[1], flood.data(), flood.size()), static_cast<ssize_t>(flood.size()));
    ::close(keys[1]);
    {
        AnsiTerminal terminal(keys[0], screen);
        terminal.pause(0);  // a pause decodes what is there, as far as it goes
        EXPECT_EQ(terminal.poll_key().key, char_key('x'));
        int waiting = 0;
        ASSERT_EQ(::ioctl(keys[0], FIONREAD, &waiting), 0);
        EXPECT_GE(static_cast<std::size_t>(waiting), flood.size() - KeyQueue::most_ahead - 256);
        std::size_t taken = 1;
        for (KeyPoll poll; (poll = terminal.wait_key()).status == KeyPoll::Status::key; ++taken) {
            ASSERT_EQ(poll.key, char_key('x'));
        }
        EXPECT_EQ(taken, flood.size());
    }
    ::close(keys[0]);
    ::close(screen);
}

}  // namespace
}  // namespace x7::test
