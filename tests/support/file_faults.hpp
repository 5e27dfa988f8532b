// Faults of the file calls of the system-call layer (devices/posix_io): open, ftruncate and
// flock made to fail, or to be interrupted, as a script says, and counted; and so any one
// other call that a file goes through, by its name.
#pragma once

#include <deque>

#include "devices/posix_io.hpp"

namespace x7::test {

// Each call of open, ftruncate or flock takes the next errno of `errors` and fails with it;
// once they are used up (or for a 0) the real call is made. `calls` counts them all.
struct FileFaults {
    std::deque<int> errors;
    int calls = 0;
};

// Puts the faked calls in for the life of the object, and the real ones back after it.
class FaultedFiles {
public:
    explicit FaultedFiles(FileFaults& faults);
    ~FaultedFiles();
    FaultedFiles(const FaultedFiles&) = delete;
    FaultedFiles& operator=(const FaultedFiles&) = delete;

private:
    posix_io::Syscalls saved_{};
};

// One more call of the table, each of whose calls takes the next errno of `errors` and fails
// with it; once they are used up (or for a 0) the real call is made. `calls` counts them all.
// A close that fails has closed its descriptor all the same, as on Linux.
struct CallFaults {
    enum class Call { close, unlink, rename, mkdir, fstat, lseek, fsync, link, rmdir, exchange };
    Call call;
    std::deque<int> errors;
    int calls = 0;
};

class FaultedCall {
public:
    explicit FaultedCall(CallFaults& faults);
    ~FaultedCall();
    FaultedCall(const FaultedCall&) = delete;
    FaultedCall& operator=(const FaultedCall&) = delete;

private:
    posix_io::Syscalls saved_{};
};

}  // namespace x7::test
