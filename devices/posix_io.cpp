/*
 * Puts files, locks, waits, clocks, child processes and signals behind small functions that hide
 * interrupted calls and partial writes. Most system calls go through one table, which syscalls()
 * hands out by reference, so a changed entry takes effect for every later call through it.
 * Failures come back as an errno value, or as -1 or false with errno set, so cleanup must not
 * disturb errno. Timed reads and waits share wait_for, which works to a fixed deadline on the
 * monotonic clock. The signal handlers near the end talk to ordinary code through file-level
 * variables, which are filled in before the handler that reads them is installed.
 */
#include "devices/posix_io.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>
#if !defined(__wasi__)
#include <csignal>

#include <sys/file.h>
#include <sys/time.h>
#include <sys/wait.h>
#endif
#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/random.h>
#endif

namespace x7::posix_io {

namespace {

ssize_t system_read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t system_write(int fd, const void* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}
int system_poll(pollfd* fds, nfds_t count, int timeout_ms) {
    return ::poll(fds, count, timeout_ms);
}

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int system_ftruncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int system_flock(int fd, int operation) {
#if defined(__wasi__)
    (void)fd, (void)operation;
    // Fails as a system call would, so that callers handle a missing feature like any other error.
    errno = ENOSYS;
    return -1;
#else
    return ::flock(fd, operation);
#endif
}
int system_fcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
int system_close(int fd) { return ::close(fd); }
int system_unlink(const char* path) { return ::unlink(path); }
int system_rename(const char* from, const char* to) { return ::rename(from, to); }
int system_mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int system_fstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int system_stat(const char* path, struct stat* status) { return ::stat(path, status); }
int system_lstat(const char* path, struct stat* status) { return ::lstat(path, status); }
off_t system_lseek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int system_fsync(int fd) { return ::fsync(fd); }
int system_link(const char* from, const char* to) { return ::link(from, to); }
int system_rmdir(const char* path) { return ::rmdir(path); }
// Swaps two existing names in one step, so at no moment is either name missing.
int system_exchange(const char* from, const char* to) {
#if defined(__linux__)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
#else
    (void)from, (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

// Entries are matched by position: a new call must take the same place here as in Syscalls.
Syscalls live{system_read,  system_write, system_poll,  system_open,    system_ftruncate,
              system_flock, system_fcntl, system_close, system_unlink,  system_rename,
              system_mkdir, system_fstat, system_stat,  system_lstat,   system_lseek,
              system_fsync, system_link,  system_rmdir, system_exchange};

// The call made again while a signal cuts it short: 0, else its errno.
template <typename Call>
int retried(Call call) {
    // Only 0 counts as success, so a call that returns a count or a descriptor does not fit here.
    for (;;) {
        if (call() == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

int open_flags(Opening how) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; O_NOCTTY keeps a terminal
    // opened by path from becoming the controlling one.
    constexpr int always = O_NOCTTY | O_NONBLOCK;
    switch (how) {
        case Opening::read: return O_RDONLY | always;
        case Opening::read_not_linked: return O_RDONLY | O_NOFOLLOW | always;
        // With O_EXCL an existing name is an error, even a symbolic link that leads nowhere.
        case Opening::create: return O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY;
        case Opening::append: return O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY;
        case Opening::replace: return O_WRONLY | O_TRUNC | O_CREAT | O_NOCTTY;
        case Opening::read_and_append: return O_RDWR | O_APPEND | O_CREAT | O_NOCTTY;
        // No O_TRUNC: whatever the lock file holds survives being opened.
        case Opening::lock: return O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY;
    }
    return O_RDONLY | always;
}

FileStatus status_of(const struct stat& status) {
    FileStatus file;
    file.kind = S_ISREG(status.st_mode)   ? FileStatus::Kind::regular
                : S_ISDIR(status.st_mode) ? FileStatus::Kind::folder
                                          : FileStatus::Kind::other;
    file.size = static_cast<std::int64_t>(status.st_size);
    file.modified_ns =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    file.device = static_cast<std::uint64_t>(status.st_dev);
    file.inode = static_cast<std::uint64_t>(status.st_ino);
    file.owner = static_cast<std::uint64_t>(status.st_uid);
    // Group or others, either is enough: mode 0664 leaves 0020 and gives true, 0644 leaves 0 and
    // gives false.
    file.writable_by_others = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return file;
}

bool not_ready(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

constexpr long lock_retry_ms = 2;  // between two tries of a lock held elsewhere

#if !defined(__wasi__)
void ignore_signal(int sig) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(sig, &ignore, nullptr);
}
#endif

ReadResult failure(int error) { return ReadResult{ReadResult::Status::failed, 0, error}; }

timespec wall_clock() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

}  // namespace

Syscalls& syscalls() { return live; }

// The deadline is a time of monotonic_ms(), not a duration, and a negative one means no limit. A
// signal therefore does not lengthen the wait: with deadline 5000, a wait begun at 4970 and
// interrupted at 4990 goes on for 10 ms.
Wait wait_for(int fd, short events, std::int64_t deadline, int wake_fd, int other_fd) {
    for (;;) {
        int timeout = -1;
        if (deadline >= 0) {
            const std::int64_t left = deadline - monotonic_ms();
            // A deadline already past becomes 0, so poll still looks once and reports what is
            // ready now.
            timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
        }
        // The watched descriptors first, then fd; those that are negative left out.
        pollfd ready[3];
        nfds_t count = 0;
        if (wake_fd >= 0) ready[count++] = {wake_fd, POLLIN, 0};
        if (other_fd >= 0) ready[count++] = {other_fd, POLLIN, 0};
        ready[count++] = {fd, events, 0};
        const int n = live.poll(ready, count, timeout);
        // Any revents count, a hang-up or error included, not only POLLIN. The wake descriptor is
        // tested first and so wins when several are ready.
        if (n > 0 && wake_fd >= 0 && ready[0].revents != 0) return Wait::woken;
        // The place of other_fd depends on whether wake_fd took slot 0: with wake_fd -1 it is
        // ready[0], else ready[1].
        if (n > 0 && other_fd >= 0 && ready[wake_fd >= 0 ? 1 : 0].revents != 0) return Wait::other;
        if (n > 0) return Wait::ready;
        if (n == 0) return Wait::timed_out;
        // errno is still poll's when this returns, and the callers read it.
        if (errno != EINTR) return Wait::failed;
    }
}

ReadResult read_some(int fd, void* buffer, std::size_t size, long timeout_ms) {
    return read_some_or_wake(fd, buffer, size, timeout_ms, -1, -1);
}

ReadResult read_some_or_wake(int fd, void* buffer, std::size_t size, long timeout_ms, int wake_fd,
                             int ready_fd) {
    const bool limited = timeout_ms >= 0;
    // Fixed once, before the loop, so that repeated waits and reads share one time limit.
    const std::int64_t deadline =
        limited ? monotonic_ms() + std::min<long>(timeout_ms, INT_MAX) : -1;
    // With a wake descriptor, every read waits first, so that a wake is seen at once.
    const bool wait_first = limited || wake_fd >= 0 || ready_fd >= 0;
    for (;;) {
        if (wait_first) {
            switch (wait_for(fd, POLLIN, deadline, wake_fd, ready_fd)) {
                case Wait::ready: break;
                case Wait::timed_out: return ReadResult{ReadResult::Status::timed_out, 0, 0};
                case Wait::woken: return ReadResult{ReadResult::Status::woken, 0, 0};
                case Wait::other: return ReadResult{ReadResult::Status::ready, 0, 0};
                case Wait::failed: return failure(errno);
            }
        }
        const ssize_t n = live.read(fd, buffer, size);
        if (n > 0) return ReadResult{ReadResult::Status::data, static_cast<std::size_t>(n), 0};
        if (n == 0) return ReadResult{ReadResult::Status::ended, 0, 0};
        // Back to the top, where a read that waits first polls again with only the time that is
        // left.
        if (errno == EINTR) continue;
        if (!not_ready(errno)) return failure(errno);
        // Not ready: a waiting read waits again within its time, an unlimited one here.
        if (!wait_first && wait_for(fd, POLLIN, -1) == Wait::failed) return failure(errno);
    }
}

// Takes over fd: when its number is 0, 1 or 2 the descriptor is moved and the old number closed,
// even if the move failed, so a caller may use only the result. If the program was started with
// standard output closed, a newly opened file could get number 1 and receive the text meant for
// the screen.
int above_standard_streams(int fd) {
#if defined(__wasi__)
    return fd;  // the host numbers its descriptors; the standard ones are never reused
#else
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    // Gives the lowest free number from 3 up. The close-on-exec flag is not copied by a duplicate,
    // so it is asked for again.
    const int moved = live.fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // close may change errno, and the caller needs the reason the move failed.
    const int saved_errno = errno;
    live.close(fd);
    errno = saved_errno;
    return moved;
#endif
}

int open_file(const char* path, Opening how, int mode) {
    // O_CLOEXEC keeps the file from staying open in a program started by start_own_program.
    const int flags = open_flags(how) | O_CLOEXEC;
    for (;;) {
        const int fd = live.open(path, flags, static_cast<mode_t>(mode));
        if (fd >= 0) return above_standard_streams(fd);
        if (errno != EINTR) return -1;
    }
}

int close_file(int fd) {
    // An interrupted close is not made again: Linux has released the number by then, and a second
    // close could hit another file that has since been given it.
    if (live.close(fd) == 0 || errno == EINTR) return 0;
    return errno;
}

int remove_file(const char* path) {
    return retried([path] { return live.unlink(path); });
}

int rename_file(const char* from, const char* to) {
    return retried([from, to] { return live.rename(from, to); });
}

int make_folder(const char* path, bool own) {
    // The process's umask can take further bits away from either mode.
    const mode_t mode = own ? 0700 : 0755;
    return retried([path, mode] { return live.mkdir(path, mode); });
}

int make_folder_for_all(const char* path) {
    return retried([path] { return live.mkdir(path, 0777); });
}

int remove_folder(const char* path) {
    return retried([path] { return live.rmdir(path); });
}

// Unlike rename_file, which replaces an existing target, this fails with EEXIST when the name is
// taken.
int link_file(const char* from, const char* to) {
    return retried([from, to] { return live.link(from, to); });
}

int exchange_files(const char* from, const char* to) {
    return retried([from, to] { return live.exchange(from, to); });
}

int sync_file(int fd) {
    return retried([fd] { return live.fsync(fd); });
}

int check_folder_writable(const char* path) {
    // Adding or removing names in a folder takes both write and search permission.
    return retried([path] { return ::access(path, W_OK | X_OK); });
}

int file_status(int fd, FileStatus& status) {
    struct stat found {};
    const int error = retried([fd, &found] { return live.fstat(fd, &found); });
    // On failure the caller's status is left as it was.
    if (error == 0) status = status_of(found);
    return error;
}

int path_status(const char* path, FileStatus& status, bool follow_link) {
    struct stat found {};
    const int error = retried([path, follow_link, &found] {
        // Without following, a symbolic link is described itself and comes out as kind other.
        return follow_link ? live.stat(path, &found) : live.lstat(path, &found);
    });
    if (error == 0) status = status_of(found);
    return error;
}

int rewind_file(int fd) { return live.lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno; }

long process_id() {
#if defined(__wasi__)
    return 1;  // one program in its sandbox
#else
    return static_cast<long>(::getpid());
#endif
}

std::uint64_t user_id() {
#if defined(__wasi__)
    return 0;
#else
    return static_cast<std::uint64_t>(::geteuid());
#endif
}

// Gives both ends or neither: on failure both entries are -1 and errno tells why. Reads and writes
// on the ends do not block.
bool open_pipe(int ends[2]) {
#if defined(__wasi__)
    (void)ends;
    errno = ENOSYS;
    return false;
#else
    ends[0] = ends[1] = -1;
    int made[2];
    if (::pipe2(made, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    // Each move closes its old number itself, so afterwards only the values in ends may be closed.
    ends[0] = above_standard_streams(made[0]);
    ends[1] = above_standard_streams(made[1]);
    if (ends[0] >= 0 && ends[1] >= 0) return true;
    const int saved_errno = errno;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] >= 0) live.close(ends[i]);
        ends[i] = -1;
    }
    errno = saved_errno;
    return false;
#endif
}

// Returns 0 once every byte is written, else an errno, by which time a first part may already be
// out. If write takes 4 of 10 bytes, the loop goes on with the other 6.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = live.write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return EIO;  // nothing written and no reason given
        if (errno == EINTR) continue;
        if (!not_ready(errno)) return errno;
        // A non-blocking descriptor that is full is waited for without limit, rather than spun on.
        if (wait_for(fd, POLLOUT, -1) == Wait::failed) return errno;
    }
    return 0;
}

int cut_file(int fd, std::int64_t size) {
    while (live.ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int lock_file(int fd, long patience_ms) {
#if defined(__wasi__)
    constexpr int exclusive = 0, at_once = 0;
#else
    constexpr int exclusive = LOCK_EX, at_once = LOCK_NB;
#endif
    // The lock call itself blocks here, with no polling; a signal only makes it start over.
    if (patience_ms == lock_patience_unlimited) {
        return retried([fd] { return live.flock(fd, exclusive); });
    }
    // Counts the sleeps, not the clock. With a patience of 5 the tries come at 0, 2, 4 and 6; with
    // 0 there is a single try. A lock still held at the end gives EWOULDBLOCK, and any other error
    // returns at once.
    for (long waited = 0;; waited += lock_retry_ms) {
        const int error = retried([fd] { return live.flock(fd, exclusive | at_once); });
        if (error != EWOULDBLOCK || waited >= patience_ms) return error;
        sleep_ms(lock_retry_ms);
    }
}

void unlock_file(int fd) {
#if !defined(__wasi__)
    while (live.flock(fd, LOCK_UN) != 0 && errno == EINTR) {
    }
#else
    (void)fd;
#endif
}

void ignore_broken_pipe() {
#if !defined(__wasi__)
    // A write to a pipe without a reader then fails with EPIPE, which write_all returns, instead
    // of ending the process.
    ignore_signal(SIGPIPE);
#endif
}

void ignore_file_size_limit() {
#if !defined(__wasi__)
    ignore_signal(SIGXFSZ);
#endif
}

void sleep_ms(long milliseconds) {
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep requires the second part to stay below one
    // thousand million.
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // nanosleep puts the unslept time back into left, so an interrupted sleep continues instead of
    // starting again.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// True only when wake_fd became ready; nothing is read from it, so the caller must do that or the
// next call returns at once.
bool sleep_ms_or_wake(long milliseconds, int wake_fd) {
    if (wake_fd < 0) {
        sleep_ms(milliseconds);
        return false;
    }
    // A time used up gives false even if wake_fd is readable, which is what ends the loop in
    // AnsiTerminal::delay.
    if (milliseconds <= 0) return false;
    return wait_for(wake_fd, POLLIN, monotonic_ms() + milliseconds) == Wait::ready;
}

// True means that out_fd failed or hung up. A change and a timeout both give false, and a change
// wins when both descriptors are ready.
bool wait_for_change_or_hangup(int change_fd, int out_fd, long milliseconds) {
    // No events asked of out_fd: poll reports only its error and hang-up.
    return wait_for(out_fd, 0, monotonic_ms() + std::max(0L, milliseconds), -1, change_fd) ==
           Wait::ready;
}

int random_bytes(void* buffer, std::size_t size) {
#if defined(__linux__)
    if (size > 256) return EINVAL;
    for (;;) {
        const ssize_t n = ::getrandom(buffer, size, 0);
        if (n == static_cast<ssize_t>(size)) return 0;
        if (n >= 0) return EIO;  // up to 256 bytes come whole once the source is ready
        if (errno != EINTR) return errno;
    }
#else
    (void)buffer, (void)size;
    return ENOSYS;
#endif
}

// The caller owns the descriptor returned, which becomes readable when the file is written to or
// closed after writing. On failure it is -1 with errno set.
int watch_file_changes(const char* path) {
#if defined(__linux__)
    const int watch = above_standard_streams(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch < 0) return -1;
    // Only the watch descriptor is kept; closing it removes the watch as well.
    if (::inotify_add_watch(watch, path, IN_MODIFY | IN_CLOSE_WRITE) >= 0) return watch;
    const int saved_errno = errno;
    live.close(watch);
    errno = saved_errno;
    return -1;
#else
    (void)path;
    errno = ENOSYS;
    return -1;
#endif
}

#if defined(__wasi__)
long start_own_program(std::vector<std::string>) {
    errno = ENOSYS;
    return -1;
}

int wait_for_child(long, const std::function<void()>&) { return 0; }

bool ended_by_hangup(int) { return false; }

bool remove_at_hangup(const char*) { return false; }

void prepare_hangup_alarm(std::string_view) {}

void arm_hangup_alarm(std::int64_t) {}
#else
namespace {

// The file a hang-up removes, and the handlers it had before.
char hangup_file[4096];
struct sigaction before_hangup {
}, before_term{};
// True while on_hangup is installed, and only then do before_hangup and before_term hold handlers
// to put back.
bool removing = false;

// Async-signal-safe: the file goes, then the signal's default action ends the process.
void on_hangup(int sig) {
    ::unlink(hangup_file);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The handler does no more than set this flag; wait_for_child acts on it outside the handler,
// where any function may be called.
volatile std::sig_atomic_t resize_seen = 0;

void on_resize(int) { resize_seen = 1; }

// A plain array filled beforehand, so that the handler needs no allocation.
char alarm_message[256];
std::size_t alarm_message_size = 0;

// Async-signal-safe: a write, then the hang-up, which the terminal device (or the default
// action) turns into the end of the program with the terminal restored.
void on_alarm(int) {
    const ssize_t ignored = ::write(STDERR_FILENO, alarm_message, alarm_message_size);
    (void)ignored;
    ::raise(SIGHUP);
}

}  // namespace

long start_own_program(std::vector<std::string> args) {
    constexpr const char* own_file = "/proc/self/exe";
    char self[4096];
    // readlink adds no terminating zero, so the length goes along with the bytes. If it fails, the
    // first argument stays as given.
    const ssize_t length = ::readlink(own_file, self, sizeof self - 1);
    if (length > 0 && !args.empty()) args.front().assign(self, static_cast<std::size_t>(length));
    // Made before the fork: between it and the exec the child calls only what is safe there.
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change or go away before the
    // exec.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(own_file, argv.data());
        ::_exit(127);
    }
    // The child's process id, or -1 with errno set if the fork failed. A failed exec shows only
    // later, as exit status 127 from wait_for_child.
    return child;
}

int wait_for_child(long child, const std::function<void()>& resized) {
    struct sigaction resize {
    }, before_resize{};
    if (resized) {
        resize.sa_handler = on_resize;  // no SA_RESTART: the wait below is cut short
        sigemptyset(&resize.sa_mask);
        resize_seen = 0;
        ::sigaction(SIGWINCH, &resize, &before_resize);
        // Called once after the handler is in place, so that a size changed before then is picked
        // up too.
        resized();
    }
    int status = 0;
    for (;;) {
        if (resized && resize_seen) {
            // Cleared before the call, so that a resize arriving during it is noticed on the next
            // round.
            resize_seen = 0;
            resized();
        }
        // An interrupted wait goes round again, which is how a resize gets handled while the child
        // runs.
        if (::waitpid(static_cast<pid_t>(child), &status, 0) >= 0 || errno != EINTR) break;
    }
    if (resized) ::sigaction(SIGWINCH, &before_resize, nullptr);
    // Follows the shell's convention: exit status 3 gives 3, and an end by SIGHUP, signal 1, gives
    // 129, the value ended_by_hangup looks for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ended_by_hangup(int status) { return status == 128 + SIGHUP; }

// Guards one file at a time: a new path replaces the earlier one, and a null path only puts the
// former handlers back. False means that no file is guarded now.
bool remove_at_hangup(const char* path) {
    // Restored before anything is installed below, or on_hangup would be saved as its own
    // predecessor.
    if (removing) {
        ::sigaction(SIGHUP, &before_hangup, nullptr);
        ::sigaction(SIGTERM, &before_term, nullptr);
        removing = false;
    }
    if (path == nullptr) return false;
    const std::size_t size = std::string_view(path).size();
    if (size >= sizeof hangup_file) return false;
    // The extra byte is the terminating zero. The copy comes before the handlers, so that they
    // find a whole path.
    std::copy(path, path + size + 1, hangup_file);
    struct sigaction end {};
    end.sa_handler = on_hangup;
    sigemptyset(&end.sa_mask);
    ::sigaction(SIGHUP, &end, &before_hangup);
    ::sigaction(SIGTERM, &end, &before_term);
    removing = true;
    return true;
}

// Must come before arm_hangup_alarm, since the default action of SIGALRM ends the process without
// the message.
void prepare_hangup_alarm(std::string_view message) {
    // A message longer than 255 bytes is cut there.
    alarm_message_size = message.copy(alarm_message, sizeof alarm_message - 1);
    struct sigaction action {};
    action.sa_handler = on_alarm;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
}

void arm_hangup_alarm(std::int64_t milliseconds) {
    // The interval stays zero, so the alarm goes off once. Arming again replaces the time left,
    // and 0 milliseconds cancels it.
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // The remainder in microseconds: 1500 ms is 1 s and 500000.
    timer.it_value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000 * 1000);
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}
#endif

std::int64_t wall_clock_ns() {
    const timespec now = wall_clock();
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Not moved by changes to the system's date, so it suits deadlines; only differences between
// readings mean anything.
std::int64_t monotonic_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long local_hundredths_since_midnight() {
    const timespec now = wall_clock();
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // 13:05:09.25 is 47109 seconds into the day and gives 4710925.
    return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L +
           now.tv_nsec / 10000000L;
}

long utc_hundredths_since_midnight() {
    const timespec now = wall_clock();
    // Unix time counts 86400 seconds to every day, so the remainder is the time of day in UTC:
    // 90000 leaves 3600, which is 360000 hundredths.
    return static_cast<long>(now.tv_sec % 86400) * 100 + now.tv_nsec / 10000000L;
}

}  // namespace x7::posix_io
