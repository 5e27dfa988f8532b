#include "tests/support/file_faults.hpp"

#include <cerrno>

namespace x7::test {

namespace {

FileFaults* faults = nullptr;
posix_io::Syscalls real{};

// A 0 in the queue is used up like an errno: with {EINTR, 0, EIO} the first call fails, the second
// goes through, the third fails and later ones go through.
int next_error() {
    ++faults->calls;
    if (faults->errors.empty()) return 0;
    const int error = faults->errors.front();
    faults->errors.pop_front();
    return error;
}

int faked_open(const char* path, int flags, mode_t mode) {
    // The comma expression sets errno and returns -1, as a failed system call does; nothing is
    // opened.
    if (const int error = next_error()) return errno = error, -1;
    return real.open(path, flags, mode);
}

int faked_ftruncate(int fd, off_t size) {
    if (const int error = next_error()) return errno = error, -1;
    return real.ftruncate(fd, size);
}

int faked_flock(int fd, int operation) {
    if (const int error = next_error()) return errno = error, -1;
    return real.flock(fd, operation);
}

CallFaults* call_faults = nullptr;
posix_io::Syscalls real_calls{};

int next_call_error() {
    ++call_faults->calls;
    if (call_faults->errors.empty()) return 0;
    const int error = call_faults->errors.front();
    call_faults->errors.pop_front();
    return error;
}

int faked_close(int fd) {
    const int error = next_call_error();
    // Runs before errno is set, because the real close may change errno itself.
    const int result = real_calls.close(fd);
    if (error != 0) return errno = error, -1;
    return result;
}

int faked_unlink(const char* path) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.unlink(path);
}

int faked_rename(const char* from, const char* to) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.rename(from, to);
}

int faked_mkdir(const char* path, mode_t mode) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.mkdir(path, mode);
}

int faked_fstat(int fd, struct stat* status) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.fstat(fd, status);
}

off_t faked_lseek(int fd, off_t offset, int whence) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.lseek(fd, offset, whence);
}

int faked_fsync(int fd) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.fsync(fd);
}

int faked_link(const char* from, const char* to) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.link(from, to);
}

int faked_rmdir(const char* path) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.rmdir(path);
}

int faked_exchange(const char* from, const char* to) {
    if (const int error = next_call_error()) return errno = error, -1;
    return real_calls.exchange(from, to);
}

}  // namespace

FaultedFiles::FaultedFiles(FileFaults& f) : saved_(posix_io::syscalls()) {
    // Must be copied before the entries change, or faked_open would end up calling itself.
    real = saved_;
    // Only the address is kept, so the script must outlive the guard.
    faults = &f;
    posix_io::Syscalls& calls = posix_io::syscalls();
    calls.open = faked_open;
    calls.ftruncate = faked_ftruncate;
    calls.flock = faked_flock;
}

FaultedFiles::~FaultedFiles() {
    posix_io::syscalls() = saved_;
    faults = nullptr;
}

FaultedCall::FaultedCall(CallFaults& f) : saved_(posix_io::syscalls()) {
    real_calls = saved_;
    call_faults = &f;
    posix_io::Syscalls& calls = posix_io::syscalls();
    switch (f.call) {
        case CallFaults::Call::close: calls.close = faked_close; break;
        case CallFaults::Call::unlink: calls.unlink = faked_unlink; break;
        case CallFaults::Call::rename: calls.rename = faked_rename; break;
        case CallFaults::Call::mkdir: calls.mkdir = faked_mkdir; break;
        case CallFaults::Call::fstat: calls.fstat = faked_fstat; break;
        case CallFaults::Call::lseek: calls.lseek = faked_lseek; break;
        case CallFaults::Call::fsync: calls.fsync = faked_fsync; break;
        case CallFaults::Call::link: calls.link = faked_link; break;
        case CallFaults::Call::rmdir: calls.rmdir = faked_rmdir; break;
        case CallFaults::Call::exchange: calls.exchange = faked_exchange; break;
    }
}

FaultedCall::~FaultedCall() {
    posix_io::syscalls() = saved_;
    call_faults = nullptr;
}

}  // namespace x7::test
