// The system-call layer: interrupted calls, descriptors that are not ready and short counts
// lose no byte and send none twice, through faked system calls and through a real
// non-blocking pipe; opens, cuts and locks that are interrupted are made again, and those
// that fail say why; a lock held elsewhere is tried again as long as its caller allows.
#include "devices/posix_io.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/file_faults.hpp"
#include "tests/support/files.hpp"
#include "tests/support/tmux_session.hpp"

namespace x7::test {
namespace {

using posix_io::ReadResult;
using Status = ReadResult::Status;

// One faked read or write: fails with `error`, or moves at most `bytes`.
struct Step {
    int error = 0;
    std::size_t bytes = SIZE_MAX;
};
constexpr Step interrupted{EINTR};
constexpr Step not_ready{EAGAIN};
constexpr Step at_most(std::size_t bytes) { return Step{0, bytes}; }

struct Poll {
    short events;
    int timeout_ms;
};

// What the faked calls see and do. Reads give `source` in order, writes append to `sink`;
// each call first takes the next step of its script, and once that is empty calls move all
// they can. A poll takes the next of poll_script (1 ready, 0 time up, negative: -errno).
struct Fakes {
    std::deque<Step> script;
    std::deque<int> poll_script;
    std::string source;
    std::size_t taken = 0;
    std::string sink;
    int calls = 0;  // reads and writes made
    std::vector<Poll> polls;
};
Fakes* fakes = nullptr;

// The size a call may move, or -1 with errno set when its step is a failure.
long next_step(std::size_t wanted) {
    if (++fakes->calls > 1000) {  // a layer that never gets done: end it
        errno = ENOSPC;
        return -1;
    }
    if (fakes->script.empty()) return static_cast<long>(wanted);
    const Step step = fakes->script.front();
    fakes->script.pop_front();
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    return static_cast<long>(std::min(wanted, step.bytes));
}

ssize_t fake_read(int, void* buffer, std::size_t size) {
    const long allowed = next_step(size);
    if (allowed < 0) return -1;
    const std::size_t n = std::min<std::size_t>(allowed, fakes->source.size() - fakes->taken);
    std::memcpy(buffer, fakes->source.data() + fakes->taken, n);
    fakes->taken += n;
    return static_cast<ssize_t>(n);
}

ssize_t fake_write(int, const void* bytes, std::size_t size) {
    const long allowed = next_step(size);
    if (allowed < 0) return -1;
    fakes->sink.append(static_cast<const char*>(bytes), static_cast<std::size_t>(allowed));
    return allowed;
}

int fake_poll(pollfd* fds, nfds_t, int timeout_ms) {
    fakes->polls.push_back(Poll{fds->events, timeout_ms});
    int result = 1;
    if (!fakes->poll_script.empty()) {
        result = fakes->poll_script.front();
        fakes->poll_script.pop_front();
    }
    if (result < 0) {
        errno = -result;
        return -1;
    }
    fds->revents = result > 0 ? fds->events : 0;
    return result;
}

// Puts the fakes in for the life of the object.
class FakedSyscalls {
public:
    explicit FakedSyscalls(Fakes& f) : saved_(posix_io::syscalls()) {
        fakes = &f;
        posix_io::Syscalls& calls = posix_io::syscalls();
        calls.read = fake_read;
        calls.write = fake_write;
        calls.poll = fake_poll;
    }
    ~FakedSyscalls() {
        posix_io::syscalls() = saved_;
        fakes = nullptr;
    }
    FakedSyscalls(const FakedSyscalls&) = delete;
    FakedSyscalls& operator=(const FakedSyscalls&) = delete;

private:
    posix_io::Syscalls saved_;
};

// Bytes that show any loss, repetition or reordering.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
    return bytes;
}

struct FaultCase {
    const char* name;
    std::vector<Step> script;
    std::size_t waits;  // polls for readiness the faults call for
};

const FaultCase fault_cases[] = {
    {"interrupted first", {interrupted, interrupted}, 0},
    {"short counts", {at_most(1), at_most(3), at_most(2)}, 0},
    {"interrupted mid-way", {at_most(5), interrupted, at_most(7), interrupted}, 0},
    {"not ready mid-way", {at_most(5), not_ready, at_most(7), not_ready, not_ready}, 3},
    {"both in turn", {not_ready, interrupted, at_most(4), interrupted, not_ready, at_most(1)}, 2},
};

TEST(PosixIo, WriteAllSurvivesInterruptionsAndDescriptorsNotReady) {
    const std::string data = pattern(40);
    for (const FaultCase& c : fault_cases) {
        SCOPED_TRACE(c.name);
        Fakes f;
        f.script.assign(c.script.begin(), c.script.end());
        const FakedSyscalls faked(f);
        EXPECT_EQ(posix_io::write_all(3, data), 0);
        EXPECT_EQ(f.sink, data);
        ASSERT_EQ(f.polls.size(), c.waits);
        for (const Poll& p : f.polls) {
            EXPECT_EQ(p.events, POLLOUT);
            EXPECT_EQ(p.timeout_ms, -1);
        }
    }
}

TEST(PosixIo, ReadsSurviveInterruptionsAndDescriptorsNotReady) {
    const std::string data = pattern(40);
    for (const FaultCase& c : fault_cases) {
        SCOPED_TRACE(c.name);
        Fakes f;
        f.script.assign(c.script.begin(), c.script.end());
        f.source = data;
        const FakedSyscalls faked(f);
        std::string got;
        for (int reads = 0; reads < 100; ++reads) {
            char buffer[16];
            const ReadResult r = posix_io::read_some(3, buffer, sizeof buffer);
            if (r.status != Status::data) {
                EXPECT_EQ(r.status, Status::ended);
                break;
            }
            ASSERT_GT(r.size, 0u);
            got.append(buffer, r.size);
        }
        EXPECT_EQ(got, data);
        ASSERT_EQ(f.polls.size(), c.waits);
        for (const Poll& p : f.polls) {
            EXPECT_EQ(p.events, POLLIN);
            EXPECT_EQ(p.timeout_ms, -1);
        }
    }
}

TEST(PosixIo, WriteAllStopsAtTheFirstFailureWithItsReason) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        std::vector<int> poll_script;
        int error;
        std::size_t written;
    };
    const Case cases[] = {
        {"the reader went away", {at_most(4), Step{EPIPE}}, {}, EPIPE, 4},
        {"the device failed", {interrupted, Step{EIO}}, {}, EIO, 0},
        {"nothing written, no reason", {at_most(6), at_most(0)}, {}, EIO, 6},
        {"the wait failed", {at_most(2), not_ready}, {-EBADF}, EBADF, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fakes f;
        f.script.assign(c.script.begin(), c.script.end());
        f.poll_script.assign(c.poll_script.begin(), c.poll_script.end());
        const FakedSyscalls faked(f);
        EXPECT_EQ(posix_io::write_all(3, pattern(20)), c.error);
        EXPECT_EQ(f.sink, pattern(20).substr(0, c.written));
        EXPECT_EQ(f.calls, static_cast<int>(c.script.size()));  // no write after the failure
    }
}

TEST(PosixIo, ReadWithATimeLimitWaitsFirstAndSaysWhatHappened) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        std::vector<int> poll_script;
        std::string source;
        Status status;
        int error;
        std::size_t polls;
    };
    const Case cases[] = {
        {"bytes ready", {}, {1}, "abc", Status::data, 0, 1},
        {"nothing in time", {}, {0}, "abc", Status::timed_out, 0, 1},
        {"interrupted wait, then nothing", {}, {-EINTR, 0}, "abc", Status::timed_out, 0, 2},
        {"ready but not readable", {not_ready}, {1, 0}, "abc", Status::timed_out, 0, 2},
        {"interrupted read, then bytes", {interrupted}, {1, 1}, "abc", Status::data, 0, 2},
        {"end of file", {}, {1}, "", Status::ended, 0, 1},
        {"the wait failed", {}, {-EBADF}, "abc", Status::failed, EBADF, 1},
        {"the read failed", {Step{EIO}}, {1}, "abc", Status::failed, EIO, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fakes f;
        f.script.assign(c.script.begin(), c.script.end());
        f.poll_script.assign(c.poll_script.begin(), c.poll_script.end());
        f.source = c.source;
        const FakedSyscalls faked(f);
        char buffer[8];
        const ReadResult r = posix_io::read_some(3, buffer, sizeof buffer, 5000);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        if (c.status == Status::data) {
            EXPECT_EQ(std::string(buffer, r.size), c.source);
        }
        ASSERT_EQ(f.polls.size(), c.polls);
        for (const Poll& p : f.polls) {
            EXPECT_EQ(p.events, POLLIN);
            EXPECT_GE(p.timeout_ms, 0);  // the time left of the limit, never unlimited
            EXPECT_LE(p.timeout_ms, 5000);
        }
    }
}

// A read that watches a wake pipe and a ready pipe beside its own: whichever has a byte
// first ends it, the wake pipe before the ready one before the data, and only the data is
// read; the bytes of the other two stay for their owners.
TEST(PosixIo, AWaitEndsForTheWakeAndTheReadyDescriptor) {
    struct Case {
        bool data, wake, ready;
        Status status;
    };
    const Case cases[] = {
        {false, false, false, Status::timed_out}, {true, false, false, Status::data},
        {false, false, true, Status::ready},      {true, false, true, Status::ready},
        {false, true, true, Status::woken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.data << c.wake << c.ready);
        int input[2], wake[2], ready[2];
        ASSERT_EQ(::pipe(input), 0);
        ASSERT_EQ(::pipe(wake), 0);
        ASSERT_EQ(::pipe(ready), 0);
        const std::pair<bool, int> writes[] = {
            {c.data, input[1]}, {c.wake, wake[1]}, {c.ready, ready[1]}};
        for (const auto& [wanted, fd] : writes) {
            if (wanted) {
                ASSERT_EQ(::write(fd, "x", 1), 1);
            }
        }
        char buffer[8];
        const ReadResult got =
            posix_io::read_some_or_wake(input[0], buffer, sizeof buffer, 0, wake[0], ready[0]);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.size, c.status == Status::data ? 1u : 0u);
        pollfd left[] = {{input[0], POLLIN, 0}, {wake[0], POLLIN, 0}, {ready[0], POLLIN, 0}};
        ASSERT_GE(::poll(left, 3, 0), 0);
        EXPECT_EQ(left[0].revents != 0, c.data && c.status != Status::data);
        EXPECT_EQ(left[1].revents != 0, c.wake);
        EXPECT_EQ(left[2].revents != 0, c.ready);
        for (int* ends : {input, wake, ready}) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
    }
}

// The real calls, counting how often a descriptor was not ready.
std::atomic<int> reads_not_ready{0};
std::atomic<int> writes_not_ready{0};
posix_io::Syscalls real_calls{};

ssize_t counting_read(int fd, void* buffer, std::size_t size) {
    const ssize_t n = real_calls.read(fd, buffer, size);
    if (n < 0 && errno == EAGAIN) ++reads_not_ready;
    return n;
}

ssize_t counting_write(int fd, const void* bytes, std::size_t size) {
    const ssize_t n = real_calls.write(fd, bytes, size);
    if (n < 0 && errno == EAGAIN) ++writes_not_ready;
    return n;
}

TEST(PosixIo, NonBlockingPipeWrittenAndReadSlowlyGivesEveryByte) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    for (int fd : ends) ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
    real_calls = posix_io::syscalls();
    reads_not_ready = 0;
    writes_not_ready = 0;
    posix_io::syscalls().read = counting_read;
    posix_io::syscalls().write = counting_write;

    // Far more than a pipe holds: the writer finds it full until the slow reader starts. The
    // tail waits until the reader has found the pipe empty.
    const std::string head = pattern(1 << 20);
    const std::string tail = pattern(3000);
    std::string received;
    ReadResult last;
    std::thread reader([&] {
        poll_until([] { return writes_not_ready > 0; });
        char buffer[1000];
        for (;;) {
            last = posix_io::read_some(ends[0], buffer, sizeof buffer);
            if (last.status != Status::data) break;
            received.append(buffer, last.size);
        }
    });
    const int head_written = posix_io::write_all(ends[1], head);
    EXPECT_TRUE(poll_until([] { return reads_not_ready > 0; }));
    const int tail_written = posix_io::write_all(ends[1], tail);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    posix_io::syscalls() = real_calls;

    EXPECT_EQ(head_written, 0);
    EXPECT_EQ(tail_written, 0);
    EXPECT_EQ(last.status, Status::ended);
    EXPECT_GT(writes_not_ready.load(), 0);
    EXPECT_GT(reads_not_ready.load(), 0);
    EXPECT_EQ(received.size(), head.size() + tail.size());
    EXPECT_TRUE(received == head + tail);  // not printed: a megabyte
}

// With the standard streams closed, what the program opens never takes their place: each
// stays closed, and the files and pipes stand above them, closed on exec. In a child, since
// the test's own streams are among them.
TEST(PosixIo, NothingOpenedTakesAStandardStreamsPlace) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int fd = 0; fd <= 2; ++fd) ::close(fd);
        int opened[4] = {posix_io::open_file("/dev/null", posix_io::Opening::read),
                         posix_io::open_file("/dev/null", posix_io::Opening::append), -1, -1};
        const bool piped = posix_io::open_pipe(opened + 2);
        int failures = piped ? 0 : 1;
        for (const int fd : opened) {
            failures += fd <= 2 || (::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0;
        }
        for (int fd = 0; fd <= 2; ++fd) failures += ::fcntl(fd, F_GETFD) != -1;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "descriptors misplaced";
}

TEST(PosixIo, OpensAndCutsAreMadeAgainWhenInterruptedAndSayWhyTheyFailed) {
    char name[] = "/tmp/x7seam.XXXXXX";
    const int made = ::mkstemp(name);
    ASSERT_GE(made, 0);
    ASSERT_EQ(::write(made, "0123456789", 10), 10);
    struct Case {
        const char* name;
        std::deque<int> errors;
        int result;  // 0 for success, else the errno
        int calls;
    };
    const Case opens[] = {
        {"at once", {}, 0, 1},
        {"interrupted twice", {EINTR, EINTR}, 0, 3},
        {"refused", {EACCES}, EACCES, 1},
        {"out of descriptors after an interruption", {EINTR, EMFILE}, EMFILE, 2},
    };
    for (const Case& c : opens) {
        SCOPED_TRACE(std::string("open: ") + c.name);
        FileFaults f{c.errors};
        const FaultedFiles faulted(f);
        errno = 0;
        const int fd = posix_io::open_file(name, posix_io::Opening::read);
        EXPECT_EQ(fd < 0 ? errno : 0, c.result);
        EXPECT_EQ(f.calls, c.calls);
        if (fd >= 0) ::close(fd);
    }
    const Case cuts[] = {
        {"at once", {}, 0, 1},
        {"interrupted", {EINTR}, 0, 2},
        {"failed", {EIO}, EIO, 1},
    };
    for (const Case& c : cuts) {
        SCOPED_TRACE(std::string("cut: ") + c.name);
        FileFaults f{c.errors};
        const FaultedFiles faulted(f);
        EXPECT_EQ(posix_io::cut_file(made, 4), c.result);
        EXPECT_EQ(f.calls, c.calls);
    }
    struct stat status {};
    ASSERT_EQ(::fstat(made, &status), 0);
    EXPECT_EQ(status.st_size, 4);
    ::close(made);
    ::unlink(name);
}

TEST(PosixIo, ALockHeldElsewhereIsTriedAgainAsLongAsTheCallerAllows) {
    char name[] = "/tmp/x7lock.XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    struct Case {
        const char* name;
        std::deque<int> errors;
        long patience_ms;
        int result;
        int calls;
    };
    const std::deque<int> held(100, EWOULDBLOCK);
    const Case cases[] = {
        {"free", {}, 0, 0, 1},
        {"interrupted", {EINTR}, 0, 0, 2},
        {"held, no patience", held, 0, EWOULDBLOCK, 1},
        {"held for a moment", {EWOULDBLOCK, EWOULDBLOCK, EWOULDBLOCK}, 100, 0, 4},
        {"held throughout", held, 10, EWOULDBLOCK, 6},  // tried at 0, 2, ... 10 ms
        {"no locks to be had", {ENOLCK}, 100, ENOLCK, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFaults f{c.errors};
        const FaultedFiles faulted(f);
        EXPECT_EQ(posix_io::lock_file(fd, c.patience_ms), c.result);
        EXPECT_EQ(f.calls, c.calls);
        posix_io::unlock_file(fd);
    }
    ::close(fd);
}

// A close is made once: the descriptor is gone whatever it says, so an interrupted one is
// no failure, and trying again could close a descriptor opened meanwhile by another thread.
TEST(PosixIo, ACloseIsNeverMadeAgain) {
    const struct {
        int error;
        int result;
    } cases[] = {{0, 0}, {EINTR, 0}, {EIO, EIO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        const int fd = posix_io::open_file("/dev/null", posix_io::Opening::read);
        ASSERT_GE(fd, 3);
        CallFaults faults{CallFaults::Call::close, {c.error}};
        const FaultedCall faulted(faults);
        EXPECT_EQ(posix_io::close_file(fd), c.result);
        EXPECT_EQ(faults.calls, 1);
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "left open";
    }
}

// A folder's names but "." and "..", each file's kind and size, a link told from what it
// names, the names of one file found to be the same, and what each way of opening a file
// does to what it holds.
TEST(PosixIo, FilesAndFoldersAreToldAsTheyAre) {
    char made[] = "/tmp/x7names.XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string folder = made;
    const std::string file = folder + "/file", pipe = folder + "/pipe", link = folder + "/link";
    const int fd = posix_io::open_file(file.c_str(), posix_io::Opening::create, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(posix_io::write_all(fd, "0123456789"), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("missing", link.c_str()), 0);
    ASSERT_EQ(posix_io::make_folder((folder + "/inner").c_str(), true), 0);
    EXPECT_EQ(posix_io::make_folder((folder + "/inner").c_str(), true), EEXIST);

    std::vector<std::string> names;
    EXPECT_EQ(posix_io::folder_names(folder.c_str(), names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "inner", "link", "pipe"}));
    std::vector<std::string> none;
    EXPECT_EQ(posix_io::folder_names((folder + "/missing").c_str(), none), ENOENT);

    using Kind = posix_io::FileStatus::Kind;
    posix_io::FileStatus held, named, status;
    ASSERT_EQ(posix_io::file_status(fd, held), 0);
    EXPECT_EQ(held.kind, Kind::regular);
    EXPECT_EQ(held.size, 10);
    ASSERT_EQ(posix_io::path_status(file.c_str(), named), 0);
    EXPECT_TRUE(held.device == named.device && held.inode == named.inode);
    EXPECT_EQ(held.modified_ns, named.modified_ns);
    EXPECT_GT(named.modified_ns, 1'000'000'000LL * 1'000'000'000);  // after 2001
    ASSERT_EQ(posix_io::path_status(pipe.c_str(), status), 0);
    EXPECT_EQ(status.kind, Kind::other);
    ASSERT_EQ(posix_io::path_status(folder.c_str(), status), 0);
    EXPECT_EQ(status.kind, Kind::folder);
    EXPECT_EQ(posix_io::path_status(link.c_str(), status), ENOENT);  // what it names is missing
    EXPECT_EQ(posix_io::path_status(link.c_str(), status, false), 0);
    EXPECT_EQ(posix_io::open_file(link.c_str(), posix_io::Opening::read_not_linked), -1);
    EXPECT_EQ(errno, ELOOP);

    EXPECT_EQ(posix_io::rewind_file(fd), 0);
    EXPECT_EQ(posix_io::write_all(fd, "ab"), 0);
    EXPECT_EQ(posix_io::close_file(fd), 0);
    const int again = posix_io::open_file(file.c_str(), posix_io::Opening::append);
    ASSERT_GE(again, 0);
    EXPECT_EQ(posix_io::write_all(again, "!"), 0);
    EXPECT_EQ(posix_io::close_file(again), 0);
    EXPECT_EQ(read_file(file), "ab23456789!");  // rewound, then added at the end
    const int replaced = posix_io::open_file(file.c_str(), posix_io::Opening::replace, 0600);
    ASSERT_GE(replaced, 0);
    EXPECT_EQ(posix_io::write_all(replaced, "new"), 0);
    EXPECT_EQ(posix_io::close_file(replaced), 0);
    EXPECT_EQ(read_file(file), "new");
    EXPECT_EQ(posix_io::open_file(file.c_str(), posix_io::Opening::create, 0600), -1);
    EXPECT_EQ(errno, EEXIST);

    EXPECT_EQ(posix_io::rename_file(file.c_str(), (folder + "/inner/moved").c_str()), 0);
    EXPECT_EQ(posix_io::rename_file(file.c_str(), (folder + "/inner/moved").c_str()), ENOENT);
    for (const std::string& gone : {folder + "/inner/moved", pipe, link}) {
        EXPECT_EQ(posix_io::remove_file(gone.c_str()), 0) << gone;
    }
    EXPECT_EQ(posix_io::remove_file(pipe.c_str()), ENOENT);
    EXPECT_EQ(::rmdir((folder + "/inner").c_str()), 0);
    EXPECT_EQ(::rmdir(folder.c_str()), 0);
}

// The calls a host's registry and pages depend on: each made again when a signal cuts it
// short, each failure said by its reason, and each doing what it says when it succeeds.
TEST(PosixIo, FoldersLinksExchangesAndSyncsAreMadeAgainWhenInterrupted) {
    char made[] = "/tmp/x7links.XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string folder = made;
    const std::string a = folder + "/a", b = folder + "/b", inner = folder + "/inner";
    write_file(a, "A");
    write_file(b, "B");
    const int fd = posix_io::open_file(a.c_str(), posix_io::Opening::read_and_append);
    ASSERT_GE(fd, 0);
    using Call = CallFaults::Call;
    struct Case {
        const char* name;
        Call call;
        std::deque<int> errors;
        int result;  // 0 for success, else the errno
        int calls;
    };
    const Case cases[] = {
        {"sync at once", Call::fsync, {}, 0, 1},
        {"sync interrupted", Call::fsync, {EINTR, EINTR}, 0, 3},
        {"sync failed", Call::fsync, {EIO}, EIO, 1},
        {"folder interrupted", Call::mkdir, {EINTR}, 0, 2},
        {"folder refused", Call::mkdir, {EACCES}, EACCES, 1},
        {"link interrupted", Call::link, {EINTR}, 0, 2},
        {"link refused", Call::link, {EMLINK}, EMLINK, 1},
        {"exchange interrupted", Call::exchange, {EINTR}, 0, 2},
        {"exchange not had", Call::exchange, {EINVAL}, EINVAL, 1},
        {"removal interrupted", Call::rmdir, {EINTR}, 0, 2},
        {"removal refused", Call::rmdir, {EBUSY}, EBUSY, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallFaults faults{c.call, c.errors};
        const FaultedCall faulted(faults);
        int result = -1;
        switch (c.call) {
            case Call::fsync: result = posix_io::sync_file(fd); break;
            case Call::mkdir: result = posix_io::make_folder_for_all(inner.c_str()); break;
            case Call::link: result = posix_io::link_file(a.c_str(), (inner + "/a").c_str()); break;
            case Call::exchange: result = posix_io::exchange_files(a.c_str(), b.c_str()); break;
            case Call::rmdir:
                posix_io::remove_file((inner + "/a").c_str());
                result = posix_io::remove_folder(inner.c_str());
                break;
            default: break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(faults.calls, c.calls);
    }
    // What the calls that went through did: the folder made, and linked into, then removed;
    // the two files exchanged once.
    posix_io::FileStatus status;
    EXPECT_EQ(posix_io::path_status(inner.c_str(), status), ENOENT);
    EXPECT_EQ(read_file(a), "B");
    EXPECT_EQ(read_file(b), "A");
    EXPECT_EQ(posix_io::close_file(fd), 0);

    // As the real calls say it: a name taken, a folder that holds a file, a name missing.
    ASSERT_EQ(posix_io::make_folder_for_all(inner.c_str()), 0);
    ASSERT_EQ(posix_io::path_status(inner.c_str(), status), 0);
    EXPECT_EQ(status.kind, posix_io::FileStatus::Kind::folder);
    EXPECT_EQ(posix_io::make_folder_for_all(inner.c_str()), EEXIST);
    ASSERT_EQ(posix_io::link_file(a.c_str(), (inner + "/a").c_str()), 0);
    EXPECT_EQ(read_file(inner + "/a"), "B");
    EXPECT_EQ(posix_io::link_file(b.c_str(), (inner + "/a").c_str()), EEXIST);
    EXPECT_EQ(read_file(inner + "/a"), "B");
    const int full = posix_io::remove_folder(inner.c_str());
    EXPECT_TRUE(full == ENOTEMPTY || full == EEXIST) << std::strerror(full);
    EXPECT_EQ(posix_io::exchange_files(a.c_str(), (folder + "/missing").c_str()), ENOENT);
    EXPECT_EQ(read_file(a), "B");
    for (const std::string& gone : {inner + "/a", a, b}) {
        EXPECT_EQ(posix_io::remove_file(gone.c_str()), 0) << gone;
    }
    EXPECT_EQ(posix_io::remove_folder(inner.c_str()), 0);
    EXPECT_EQ(posix_io::remove_folder(inner.c_str()), ENOENT);
    EXPECT_EQ(posix_io::remove_folder(folder.c_str()), 0);
}

// A hang-up or a termination while a file is to go removes it and ends the process as the
// signal does; once that is called off, the signal ends it with the file left in place.
TEST(PosixIo, AHangUpRemovesTheFileNamedForIt) {
    ScratchFolder scratch;
    const struct {
        const char* name;
        int sig;
        bool called_off;
    } cases[] = {
        {"hang-up", SIGHUP, false},
        {"termination", SIGTERM, false},
        {"called off", SIGHUP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = scratch.path(c.name);
        write_file(file, "size");
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(c.sig, SIG_DFL);
            const bool kept = posix_io::remove_at_hangup(file.c_str());
            if (c.called_off) posix_io::remove_at_hangup(nullptr);
            if (!kept) ::_exit(1);
            ::raise(c.sig);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.sig);
        EXPECT_EQ(::access(file.c_str(), F_OK) == 0, c.called_off);
    }
    EXPECT_FALSE(posix_io::remove_at_hangup(std::string(5000, 'a').c_str()));
}

// Random bytes come whole, and two draws of 16 are never the same; a draw beyond what the
// system gives at once is refused.
TEST(PosixIo, RandomBytesComeWhole) {
    std::uint8_t first[16] = {}, second[16] = {};
    ASSERT_EQ(posix_io::random_bytes(first, sizeof first), 0);
    ASSERT_EQ(posix_io::random_bytes(second, sizeof second), 0);
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    std::uint8_t many[257];
    EXPECT_EQ(posix_io::random_bytes(many, sizeof many), EINVAL);
}

}  // namespace
}  // namespace x7::test
