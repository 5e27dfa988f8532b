// The message for streams that failed: one rule for every platform's devices.
#include <cerrno>
#include <cstring>

#include "devices/posix_io.hpp"

namespace x7::posix_io {

std::string stream_problem(int read_error, int write_error) {
    if (write_error != 0 && write_error != EPIPE) {
        return std::string("write error: ") + std::strerror(write_error);
    }
    if (write_error == 0 && read_error != 0 && read_error != EBADF) {
        return std::string("read error: ") + std::strerror(read_error);
    }
    return {};
}

}  // namespace x7::posix_io
