#include "devices/pipe_device.hpp"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace x7 {

void ignore_broken_pipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

PipeDevice::PipeDevice(int in_fd, int out_fd) : in_fd_(in_fd), output_(out_fd) {
    ignore_broken_pipe();
}

PipeDevice::~PipeDevice() { output_.flush(); }

int PipeDevice::next_byte(bool /*continuation*/) {
    while (next_ == size_ && !input_ended_) {
        output_.flush();
        const ssize_t n = ::read(in_fd_, input_, sizeof input_);
        if (n > 0) {
            next_ = 0;
            size_ = static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            input_ended_ = true;  // end of file, a read error, or a closed descriptor
        }
    }
    if (next_ == size_) return end_of_input;
    return static_cast<unsigned char>(input_[next_++]);
}

}  // namespace x7
