// The files of recordings at the system-call layer: an open that fails is said with the
// file and the reason, an interrupted one is made again; the hold of a game is a lock that
// another process's look may have for a moment, and where no lock is to be had the game goes
// on unheld.
#include "recordings/recording_file.hpp"

#include <cerrno>
#include <deque>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/file_faults.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

TEST(RecordingFile, AnOpenThatFailsIsSaidWithTheFileAndTheReason) {
    ScratchFolder folder;
    const std::string path = folder.path("game.rec");
    write_file(path, "x7bomber recording 1\n0 key a\n");
    {
        FileFaults f{{EACCES}};
        const FaultedFiles faulted(f);
        EXPECT_EQ(load_recording(path).problem,
                  "cannot open the recording '" + path + "': Permission denied");
    }
    {
        FileFaults f{{EINTR}};  // made again
        const FaultedFiles faulted(f);
        const LoadedRecording loaded = load_recording(path);
        EXPECT_EQ(loaded.problem, "");
        ASSERT_TRUE(loaded.file);
        EXPECT_EQ(loaded.file->next()->key, char_key('a'));
        EXPECT_EQ(f.calls, 2);
    }
    {
        FileFaults f{{ENOSPC}};
        const FaultedFiles faulted(f);
        const CreatedRecording created = create_recording(folder.path("new.rec"));
        EXPECT_EQ(created.fd, -1);
        EXPECT_EQ(created.problem, "cannot create the recording '" + folder.path("new.rec") +
                                       "': No space left on device");
    }
}

// A recording whose kind cannot be told, or that cannot be read again from its start after
// its check, is refused with the reason.
TEST(RecordingFile, ARecordingThatCannotBeToldOrRewoundIsRefused) {
    ScratchFolder folder;
    const std::string path = folder.path("game.rec");
    write_file(path, "x7bomber recording 1\n0 key a\n");
    using Call = CallFaults::Call;
    const struct {
        Call call;
        int error;
        std::string reason;
    } cases[] = {
        {Call::fstat, EIO, "Input/output error"},
        {Call::lseek, ESPIPE, "Illegal seek"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        CallFaults faults{c.call, {c.error}};
        const FaultedCall faulted(faults);
        const LoadedRecording loaded = load_recording(path);
        EXPECT_EQ(loaded.problem, "cannot read the recording '" + path + "': " + c.reason);
        EXPECT_FALSE(loaded.file);
        EXPECT_EQ(faults.calls, 1);
    }
}

TEST(RecordingFile, TheHoldOfAGameIsALockThatMayBeHeldForAMoment) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::deque<int> lock_errors;  // of each try of the lock
        bool held;                    // the new file is held once it is made
    };
    const Case cases[] = {
        {"free", {}, true},
        {"a watcher's look lets go", {EWOULDBLOCK, EWOULDBLOCK}, true},
        {"no locks to be had", {ENOLCK}, false},
        {"held throughout", std::deque<int>(60, EWOULDBLOCK), false},  // given up after 100 ms
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<int> errors = c.lock_errors;
        errors.push_front(0);  // the open succeeds
        const std::string path = folder.path("game" + std::to_string(n++) + ".rec");
        CreatedRecording created;
        {
            FileFaults f{errors};
            const FaultedFiles faulted(f);
            created = create_recording(path);
        }
        ASSERT_GE(created.fd, 0) << created.problem;
        const int look = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(look, 0);
        EXPECT_EQ(recording_in_progress(look), c.held);
        ::close(look);
        ::close(created.fd);
    }
    // Asked of a game's file: held elsewhere it is in progress and cannot be held here; where
    // no lock is to be had, it is neither.
    const std::string path = folder.path("asked.rec");
    write_file(path, "");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        FileFaults f{{EWOULDBLOCK, EWOULDBLOCK}};
        const FaultedFiles faulted(f);
        EXPECT_TRUE(recording_in_progress(fd));
        EXPECT_FALSE(hold_game(fd));
    }
    {
        FileFaults f{{ENOLCK, ENOLCK}};
        const FaultedFiles faulted(f);
        EXPECT_FALSE(recording_in_progress(fd));
        EXPECT_TRUE(hold_game(fd));
    }
    ::close(fd);
}

}  // namespace
}  // namespace x7::test
