// The end of a resumed game's old file: removed once its new file holds all of it, and when
// it cannot be, the player is told that it stays to be found again.
#include "keeping/game_resume.hpp"

#include <cerrno>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_faults.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

TEST(GameResume, TheOldFileGoesOrThePlayerIsTold) {
    ScratchFolder scratch;
    struct Case {
        const char* name;
        std::deque<int> errors;  // of each removal
        bool stays;              // the old file is still there
        std::string problem;
    };
    const std::string path = scratch.path("2026-12-24T23-59-01Z-4711.x7rec");
    const Case cases[] = {
        {"removed", {}, false, ""},
        {"interrupted, and removed on the next try", {EINTR}, false, ""},
        {"refused",
         {EACCES},
         true,
         "cannot remove the resumed game's old file '" + path +
             "': Permission denied (a later --resume may find it again)"},
        {"on a read-only file system",
         {EROFS},
         true,
         "cannot remove the resumed game's old file '" + path +
             "': Read-only file system (a later --resume may find it again)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path, "x7bomber recording 1\n0 key a\n");
        CallFaults faults{CallFaults::Call::unlink, c.errors};
        std::string problem;
        {
            const FaultedCall faulted(faults);
            problem = remove_resumed_game(path);
        }
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(read_file(path).empty(), !c.stays);
    }
    // Gone already (the pruning of another game took it): nothing to say.
    EXPECT_EQ(remove_resumed_game(scratch.path("gone.x7rec")), "");
}

}  // namespace
}  // namespace x7::test
