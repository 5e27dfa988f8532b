#include "tests/support/file_faults.hpp"

#include <cerrno>

namespace x7::test {

namespace {

FileFaults* faults = nullptr;
posix_io::Syscalls real{};

int next_error() {
    ++faults->calls;
    if (faults->errors.empty()) return 0;
    const int error = faults->errors.front();
    faults->errors.pop_front();
    return error;
}

int faked_open(const char* path, int flags, mode_t mode) {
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

}  // namespace

FaultedFiles::FaultedFiles(FileFaults& f) : saved_(posix_io::syscalls()) {
    real = saved_;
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

}  // namespace x7::test
