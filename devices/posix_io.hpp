// The program's one way to the operating system's files, bytes and clocks: opening, closing,
// removing, renaming and linking files, their kind and size, folders and their names, reads,
// writes and waits on file descriptors, cutting a file back and writing it through to disk,
// the locks that mark a game in progress, the broken-pipe rule, pauses, the time and random
// bytes, and the host's child processes, hang-ups and idle alarm. Every retry lives here:
// a call cut short by a signal (EINTR) is made again, a descriptor that is not ready
// (EAGAIN, a non-blocking one) is waited for with poll and then tried again, so no byte is
// lost or sent twice, and a lock that another process holds for a moment is tried again for
// as long as its caller allows. It builds for WASI as well, where there are no signals. On Windows,
// devices/windows_io gives the same calls (without the table of system calls, nor the
// host's) over the C runtime's descriptors. The one exception is in signal handlers (the
// terminal device's, and the hang-up and alarm handlers here): a handler may call only what
// is safe in a signal and may have cut into a retry loop here, so it writes with a bare
// write(2), removes with a bare unlink(2), and the pipe it wakes is emptied with a bare
// read(2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace x7::posix_io {

#if !defined(_WIN32)
// The system calls the program makes on a file, called only through this table (the few
// others, which no test makes fail, are made here too: access, the reading of a folder and
// of the link to this program's own file, the watch of a file's changes; so are the host's
// processes, signals and timers, below). A test puts its own functions in to make a fault
// the real calls would seldom give (an EINTR, an EAGAIN, a short count, a full disk, a lock
// held elsewhere, an open refused, a sync or a link that fails) and puts the saved table
// back afterwards.
struct Syscalls {
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* bytes, std::size_t size);
    int (*poll)(pollfd* fds, nfds_t count, int timeout_ms);
    int (*open)(const char* path, int flags, mode_t mode);
    int (*ftruncate)(int fd, off_t size);
    int (*flock)(int fd, int operation);  // ENOSYS under WASI, which has no locks
    int (*fcntl)(int fd, int command, int argument);
    int (*close)(int fd);
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to);
    int (*mkdir)(const char* path, mode_t mode);
    int (*fstat)(int fd, struct stat* status);
    int (*stat)(const char* path, struct stat* status);
    int (*lstat)(const char* path, struct stat* status);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*fsync)(int fd);
    int (*link)(const char* from, const char* to);
    int (*rmdir)(const char* path);
    int (*exchange)(const char* from, const char* to);  // renameat2's RENAME_EXCHANGE
};
Syscalls& syscalls();
#endif

struct ReadResult {
    enum class Status {
        data,       // `size` bytes were read, at least one
        timed_out,  // nothing came within the time allowed
        ended,      // end of file
        failed,     // `error` says why (a hang-up, a closed descriptor, ...)
        woken,      // the wake descriptor was readable first: nothing was read
        ready       // the other watched descriptor was readable first: nothing was read
    };
    Status status = Status::ended;
    std::size_t size = 0;
    int error = 0;
};

// What fd has, up to `size` bytes into `buffer`, waiting up to timeout_ms for the first
// (0: only what is there; negative: without limit).
ReadResult read_some(int fd, void* buffer, std::size_t size, long timeout_ms = -1);

// What a file is opened for. Never as a controlling terminal, and a FIFO without waiting
// for a writer (so that it is refused rather than waited on).
enum class Opening {
    read,             // to read
    read_not_linked,  // to read, refused (ELOOP) when the name is a symbolic link
    create,           // to write a new file: a name that is taken is refused (EEXIST)
    append,           // to write at its end, made when missing
    replace,          // to write from its start, what it held dropped, made when missing
    read_and_append,  // to read, and to write at its end, made when missing
    lock              // to read and write (or hold a lock on), made when missing, refused
                      // (ELOOP) when the name is a symbolic link
};

// Opens `path` (mode for a file it creates), always at descriptor 3 or above and closed on
// exec, so that no file the program opens takes the place of a closed standard stream: a
// closed standard output stays closed (its writes fail), rather than becoming the file. -1
// with errno set when it cannot.
int open_file(const char* path, Opening how, int mode = 0);

// Closes fd: 0, else the errno. Never made again: the descriptor is gone whatever close
// says, and an interrupted close (EINTR) has closed it.
int close_file(int fd);

// Removes the file at `path`: 0, else the errno.
int remove_file(const char* path);

// Puts the file at `from` in the place of `to`, replacing the file there: 0, else the errno,
// and then both stay as they were.
int rename_file(const char* from, const char* to);

// Makes the folder at `path`, for this user alone when `own`, else readable by others as
// the folders of a home usually are: 0, else the errno (EEXIST when the name is taken).
int make_folder(const char* path, bool own);
// The same for whomever the umask lets in (mode 0777, as mkdir(1) makes one).
int make_folder_for_all(const char* path);

// Removes the empty folder at `path`: 0, else the errno (ENOTEMPTY or EEXIST when it holds
// something).
int remove_folder(const char* path);

// Gives the file at `from` the second name `to`, which must be free: 0, else the errno
// (EEXIST when it is taken). Of two processes linking to one name, only one succeeds.
int link_file(const char* from, const char* to);

// Puts the files (or folders) at `from` and `to` in each other's place at once: 0, else the
// errno (ENOENT when one is missing; EINVAL or ENOSYS where the file system or the system
// cannot, as on Windows and under WASI), and then both stay as they were.
int exchange_files(const char* from, const char* to);

// Writes what the file open at fd holds through to its disk, so that it outlasts a crash of
// the system: 0, else the errno (EIO when an earlier write never reached it).
int sync_file(int fd);

// 0 when files can be made and removed in the folder at `path`, else the errno.
int check_folder_writable(const char* path);

// The names in the folder at `path`, but "." and "..", in the order the system gives them:
// 0, else the errno.
int folder_names(const char* path, std::vector<std::string>& names);

// What a file is, as file_status and path_status tell it.
struct FileStatus {
    enum class Kind { regular, folder, other };
    Kind kind = Kind::other;
    std::int64_t size = 0;         // bytes
    std::int64_t modified_ns = 0;  // its last change, in nanoseconds since 1970 (UTC)
    std::uint64_t device = 0;      // with `inode`, the same for two names of one file
    std::uint64_t inode = 0;
    std::uint64_t owner = 0;          // the user it belongs to (0 where there are none)
    bool writable_by_others = false;  // its group or anyone may write it
};
// The file open at fd: 0, else the errno.
int file_status(int fd, FileStatus& status);
// The file at `path`, through a symbolic link; of the link itself when not `follow_link`
// (where there are none, the same): 0, else the errno.
int path_status(const char* path, FileStatus& status, bool follow_link = true);

// Puts fd back at its file's start: 0, else the errno.
int rewind_file(int fd);

// This process's number.
long process_id();

// The user this process acts for (its effective user; 0 where there are none).
std::uint64_t user_id();

// The rule of open_file for a descriptor made some other way: fd itself when it is above
// the standard streams, else a copy above them, closed on exec (fd is closed); -1 with
// errno set when no copy can be made.
int above_standard_streams(int fd);

// Writes every byte, in as many writes as it takes. 0 when all were written, else the errno
// of the write that failed; the bytes after it are not written.
int write_all(int fd, std::string_view bytes);

// Cuts the file open at fd down to its first `size` bytes; 0, else the errno.
int cut_file(int fd, std::int64_t size);

// An exclusive lock on the file open at fd, for as long as it stays open (also when the
// process is killed), tried without waiting and then again every 2 ms for up to
// `patience_ms` while another process holds it, or waited for until it is let go when
// `patience_ms` is lock_patience_unlimited: 0 when taken, else the errno (EWOULDBLOCK while
// another process holds it; another where no lock is to be had, as on Windows and under
// WASI, which have none).
inline constexpr long lock_patience_unlimited = -1;
int lock_file(int fd, long patience_ms = 0);
// Lets the lock of lock_file go again.
void unlock_file(int fd);

// The broken-pipe rule: a write to a pipe nobody reads fails with EPIPE (write_all returns
// it) instead of killing the program, since SIGPIPE is ignored from here on.
void ignore_broken_pipe();

// The file-size rule: a write beyond the file-size limit (ulimit -f) fails with EFBIG,
// which the writer reports, instead of killing the program, since SIGXFSZ is ignored.
void ignore_file_size_limit();

// How the program's streams ended, for standard error: empty for the quiet ends (nothing
// failed, the output's reader went away (EPIPE), standard input was closed (EBADF on a
// read), and the end of the input, which is no failure), else "write error: " or, when only
// the input failed, "read error: " and the reason.
std::string stream_problem(int read_error, int write_error);

// Sleeps `milliseconds` in full, whatever signals come.
void sleep_ms(long milliseconds);

#if !defined(_WIN32)
// The waits above that also watch wake_fd (unless negative), a pipe that signal handlers
// write to, and end as soon as it is readable (the wake bytes are the caller's to drain):
// the read as `woken`, having read nothing, the sleep returning true. The read also ends as
// `ready`, having read nothing, as soon as ready_fd (unless negative) is readable: a file
// being followed that has changed, say. The caller reads or drains it.
// A pipe, both ends at descriptor 3 or above, closed on exec and non-blocking; false with
// errno set when it cannot be made.
bool open_pipe(int ends[2]);

ReadResult read_some_or_wake(int fd, void* buffer, std::size_t size, long timeout_ms, int wake_fd,
                             int ready_fd = -1);

// What a wait for a descriptor came to.
enum class Wait {
    ready,      // the descriptor is ready (or has hung up)
    timed_out,  // the time was up first
    woken,      // the wake descriptor was readable first
    other,      // the other watched descriptor was readable first
    failed      // poll failed, errno says why
};
// Waits until fd is ready for `events` (POLLIN, POLLOUT; none: only its error and hang-up),
// or until the monotonic time `deadline` (no limit when negative), also watching wake_fd and
// other_fd (unless negative).
Wait wait_for(int fd, short events, std::int64_t deadline, int wake_fd = -1, int other_fd = -1);
bool sleep_ms_or_wake(long milliseconds, int wake_fd);
// Waits up to `milliseconds` until change_fd (unless negative) is readable, or until
// nobody reads out_fd any more (the other end of its pipe or socket closed): true for that.
bool wait_for_change_or_hangup(int change_fd, int out_fd, long milliseconds);

// A descriptor that becomes readable each time the file at `path` is written or closed
// after writing, non-blocking, above the standard streams and closed on exec (on Linux, an
// inotify instance; what it reads is the caller's to drain); -1 with errno set where there
// is none, or none to spare.
int watch_file_changes(const char* path);

// Fills `buffer` with `size` (at most 256) bytes from the system's source of random numbers:
// 0, else the errno (ENOSYS where there is none to ask, as under WASI).
int random_bytes(void* buffer, std::size_t size);

// The host's processes, signals and timers (under WASI, which has none, each fails with
// ENOSYS or does nothing). Their signal handlers make only calls that are safe in a signal,
// bare, as the terminal device's do.

// Starts this program's own file again (the one the process runs, whatever its name now),
// with `args`, the first its name, which becomes that file's path where it can be read: a
// child on the same terminal, with the signals and descriptors this process has. Its
// process number, or -1 with errno set.
long start_own_program(std::vector<std::string> args);

// Waits until the child `child` ends: its exit status, or 128 and the number of the signal
// that ended it (0 when that cannot be known: when SIGCHLD is ignored, say). While it waits,
// `resized` (when given) is called once at the start and again each time the terminal's
// size changes (SIGWINCH).
int wait_for_child(long child, const std::function<void()>& resized = {});

// True for the status of a child that a hang-up (SIGHUP) ended.
bool ended_by_hangup(int status);

// From here on, until it is called again with none: the file at `path` is removed when this
// process is hung up on or terminated (SIGHUP, SIGTERM), which then ends it as the signal
// would. With none, the signals' handlers are those before. False when the path is too long
// to keep (or with none).
bool remove_at_hangup(const char* path);

// The idle alarm: once prepared, `milliseconds` after it is armed (unless it is armed again
// first, or with 0, which disarms it), `message` is written to standard error and the
// process is hung up on (SIGHUP), as when its connection drops. It takes SIGALRM and its
// timer. A message is kept up to 255 bytes.
void prepare_hangup_alarm(std::string_view message);
void arm_hangup_alarm(std::int64_t milliseconds);
#endif

// The time, in nanoseconds since 1970 (UTC).
std::int64_t wall_clock_ns();

// A clock that only goes forward, in milliseconds from an arbitrary start.
std::int64_t monotonic_ms();
// The time of day in hundredths of a second since midnight: local time, and UTC.
long local_hundredths_since_midnight();
long utc_hundredths_since_midnight();

}  // namespace x7::posix_io
