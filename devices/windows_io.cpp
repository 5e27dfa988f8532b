// The system-call layer on Windows: the calls of devices/posix_io over the C runtime's
// descriptors and the Windows clocks, so that the pipe device and the output writer run
// there unchanged. The program puts standard input and output in binary mode first (no CR LF
// translation, no Ctrl-Z as the end of a file), so the bytes are the same as on POSIX.
//
// No Windows device reads with a time limit (the console device waits on its handle itself),
// so a limited read is refused with EINVAL rather than waiting in some other way. There is
// no SIGPIPE to ignore: a write to a pipe nobody reads fails, and write_all returns EPIPE.
#include <cerrno>
#include <climits>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include "devices/posix_io.hpp"

namespace x7::posix_io {

namespace {

long hundredths_of(const SYSTEMTIME& time) {
    return ((time.wHour * 60L + time.wMinute) * 60L + time.wSecond) * 100L +
           time.wMilliseconds / 10;
}

int open_flags(Opening how) {
    switch (how) {
        case Opening::read:
        case Opening::read_not_linked: return _O_RDONLY;
        case Opening::create: return _O_WRONLY | _O_CREAT | _O_EXCL;
        case Opening::append: return _O_WRONLY | _O_APPEND | _O_CREAT;
        case Opening::replace: return _O_WRONLY | _O_TRUNC | _O_CREAT;
        case Opening::read_and_append: return _O_RDWR | _O_APPEND | _O_CREAT;
        case Opening::lock: return _O_RDWR | _O_CREAT;
    }
    return _O_RDONLY;
}

FileStatus status_of(const struct _stat64& status) {
    FileStatus file;
    file.kind = (status.st_mode & _S_IFMT) == _S_IFREG   ? FileStatus::Kind::regular
                : (status.st_mode & _S_IFMT) == _S_IFDIR ? FileStatus::Kind::folder
                                                         : FileStatus::Kind::other;
    file.size = status.st_size;
    file.modified_ns = static_cast<std::int64_t>(status.st_mtime) * 1'000'000'000;
    file.device = static_cast<std::uint64_t>(status.st_dev);
    file.inode = static_cast<std::uint64_t>(status.st_ino);
    return file;
}

}  // namespace

ReadResult read_some(int fd, void* buffer, std::size_t size, long timeout_ms) {
    if (timeout_ms >= 0) return ReadResult{ReadResult::Status::failed, 0, EINVAL};
    const unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
    const int n = ::_read(fd, buffer, count);
    if (n > 0) return ReadResult{ReadResult::Status::data, static_cast<std::size_t>(n), 0};
    if (n == 0) return ReadResult{ReadResult::Status::ended, 0, 0};
    return ReadResult{ReadResult::Status::failed, 0, errno};
}

int above_standard_streams(int fd) {
    // Each copy takes the lowest free descriptor, so at most three reach one above them.
    int below[3];
    int held = 0;
    while (fd >= 0 && fd <= 2) {
        below[held++] = fd;
        fd = ::_dup(fd);
    }
    const int saved_errno = errno;
    while (held > 0) ::_close(below[--held]);
    errno = saved_errno;
    return fd;
}

int open_file(const char* path, Opening how, int mode) {
    // Above the standard streams, as on POSIX: a closed one stays closed.
    return above_standard_streams(::_open(path, open_flags(how) | _O_BINARY | _O_NOINHERIT, mode));
}

int close_file(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

int remove_file(const char* path) { return ::_unlink(path) == 0 ? 0 : errno; }

// Unlike the C runtime's rename, which replaces no file, and unlike a removal and then a
// rename, which loses the file in place when the rename fails.
int rename_file(const char* from, const char* to) {
    if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return 0;
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_DISK_FULL: return ENOSPC;
        default: return EACCES;
    }
}

int make_folder(const char* path, bool) { return ::_mkdir(path) == 0 ? 0 : errno; }

int make_folder_for_all(const char* path) { return ::_mkdir(path) == 0 ? 0 : errno; }

int remove_folder(const char* path) { return ::_rmdir(path) == 0 ? 0 : errno; }

int link_file(const char* from, const char* to) {
    if (::CreateHardLinkA(to, from, nullptr)) return 0;
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_DISK_FULL: return ENOSPC;
        default: return EACCES;
    }
}

// Windows has no exchange of two names in one step.
int exchange_files(const char*, const char*) { return ENOSYS; }

int sync_file(int fd) { return ::_commit(fd) == 0 ? 0 : errno; }

int check_folder_writable(const char* path) {
    constexpr int writable = 2;  // there is no mode to search a folder
    return ::_access(path, writable) == 0 ? 0 : errno;
}

int file_status(int fd, FileStatus& status) {
    struct _stat64 found {};
    if (::_fstat64(fd, &found) != 0) return errno;
    status = status_of(found);
    return 0;
}

// Windows has no symbolic links that a game's name would be, so there is no link to ask of.
int path_status(const char* path, FileStatus& status, bool) {
    struct _stat64 found {};
    if (::_stat64(path, &found) != 0) return errno;
    status = status_of(found);
    return 0;
}

int rewind_file(int fd) { return ::_lseeki64(fd, 0, SEEK_SET) == 0 ? 0 : errno; }

long process_id() { return static_cast<long>(::_getpid()); }

std::uint64_t user_id() { return 0; }

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned count =
            bytes.size() < INT_MAX ? static_cast<unsigned>(bytes.size()) : INT_MAX;
        const int n = ::_write(fd, bytes.data(), count);
        if (n < 0) {
            // A pipe whose reader has gone (Windows says it one of three ways): EPIPE, as on
            // POSIX, where the C runtime says EINVAL.
            const DWORD why = ::GetLastError();
            if (why == ERROR_NO_DATA || why == ERROR_BROKEN_PIPE ||
                why == ERROR_PIPE_NOT_CONNECTED) {
                return EPIPE;
            }
            return errno;
        }
        if (n == 0) return EIO;  // nothing written and no reason given
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int cut_file(int fd, std::int64_t size) { return ::_chsize_s(fd, size); }

// Windows has no lock that ends with the process as flock's does: no game is held.
int lock_file(int, long) { return ENOLCK; }

void unlock_file(int) {}

void ignore_broken_pipe() {}

void ignore_file_size_limit() {}

void sleep_ms(long milliseconds) {
    if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

std::int64_t wall_clock_ns() {
    // In hundreds of nanoseconds since 1601.
    constexpr std::int64_t from_1601_to_1970 = 116'444'736'000'000'000;
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
    return (ticks - from_1601_to_1970) * 100;
}

std::int64_t monotonic_ms() { return static_cast<std::int64_t>(::GetTickCount64()); }

long local_hundredths_since_midnight() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return hundredths_of(now);
}

long utc_hundredths_since_midnight() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    return hundredths_of(now);
}

}  // namespace x7::posix_io
