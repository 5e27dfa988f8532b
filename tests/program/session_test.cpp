// The session of a run: what went wrong is said once, in the order it was reported, and only
// a failing problem makes the exit status 1; the files it was given are closed at its end.
#include "program/session.hpp"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

TEST(Session, ProblemsAreSaidOnceInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> problems;  // and whether each fails the run
        std::string said;
        int status;
    };
    const Case cases[] = {
        {"nothing wrong", {}, "", 0},
        {"a line only",
         {{"this game was not kept: no room", false}},
         "x7bomber: this game was not kept: no room\n",
         0},
        {"one that fails",
         {{"write error: a.rec: No space left on device", true}, {"later", false}},
         "x7bomber: write error: a.rec: No space left on device\nx7bomber: later\n",
         1},
        {"escaped", {{"cannot open '\x1b[2J'", true}}, "x7bomber: cannot open '\\e[2J'\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        for (const auto& [problem, failing] : c.problems) session.report(problem, failing);
        testing::internal::CaptureStderr();
        const int status = session.end();
        const int again = session.end();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);  // said once
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(again, c.status);
    }
}

TEST(Session, ItsFilesAreClosedAtItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        Session session;
        session.close_at_end(ends[0]);
        session.close_at_end(-1);                  // none
        EXPECT_NE(::fcntl(ends[0], F_GETFD), -1);  // open while the session runs
    }
    errno = 0;
    EXPECT_EQ(::fcntl(ends[0], F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    ::close(ends[1]);
}

}  // namespace
}  // namespace x7::test
