#include "devices/pipe_device.hpp"

#include "devices/posix_io.hpp"

namespace x7 {

PipeDevice::PipeDevice(int in_fd, int out_fd, KeyArrival arrival)
    : StreamDevice(arrival),
      in_fd_(in_fd),
      output_(out_fd),
      cooked_terminal_(arrival == KeyArrival::by_line) {
    posix_io::ignore_broken_pipe();
}

PipeDevice::~PipeDevice() { output_.flush(); }

std::string PipeDevice::finish() {
    if (cooked_terminal_ && !at_line_start_) line_end();
    output_.flush();
    return posix_io::stream_problem(read_error_, output_.error());
}

int PipeDevice::next_byte(bool /*continuation*/) {
    while (next_ == size_ && !input_ended_) {
        output_.flush();
        const posix_io::ReadResult got = posix_io::read_some(in_fd_, input_, sizeof input_);
        if (got.status == posix_io::ReadResult::Status::data) {
            next_ = 0;
            size_ = got.size;
            // What was typed is on the screen already, the terminal's echo.
            at_line_start_ = input_[size_ - 1] == '\n';
        } else {
            input_ended_ = true;  // end of file, a read error, or a closed descriptor
            read_error_ = got.error;
        }
    }
    if (next_ == size_) return end_of_input;
    return static_cast<unsigned char>(input_[next_++]);
}

}  // namespace x7
