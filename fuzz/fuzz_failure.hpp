// How a fuzz target fails a check of its own: the check said on standard error, then an
// abort, which libFuzzer takes as a crash and keeps the input for.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace x7::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace x7::fuzz
