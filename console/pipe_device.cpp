/*
 * Buffers console output for a file descriptor and turns the bytes of another into keys. Text
 * gathers in the writer until a flush pushes it out, and the first write failure is final: later
 * appends and flushes do nothing. Waiting for a key runs the decoder, which pulls bytes back
 * through next_byte.
 */
#include "console/pipe_device.hpp"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <unistd.h>

#include "console/glyphs.hpp"

namespace x7 {

void FdWriter::append(std::string_view bytes) {
    if (!failed_) buffer_ += bytes;
}

void FdWriter::append_glyph(unsigned char c) {
    if (failed_) return;
    const char32_t u = cp437_to_unicode(c);
    if (u < 0x80) {
        buffer_ += static_cast<char>(u);
    } else if (u < 0x800) {
        buffer_ += static_cast<char>(0xC0 | (u >> 6));
        buffer_ += static_cast<char>(0x80 | (u & 0x3F));
    } else {  // the set has nothing beyond the Basic Multilingual Plane
        // U+2588, for example, becomes the three bytes E2 96 88.
        buffer_ += static_cast<char>(0xE0 | (u >> 12));
        buffer_ += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        buffer_ += static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool FdWriter::flush() {
    std::size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        // A write may take only part: if 60 of 100 bytes go, the next call offers the 40 from
        // offset 60.
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            failed_ = true;
        }
    }
    // Emptied after a failure too, so the unsent rest is dropped, not retried.
    buffer_.clear();
    return !failed_;
}

long local_hundredths_since_midnight() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // 01:02:03.45 gives 3723 * 100 + 45 = 372345.
    return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L +
           now.tv_nsec / 10000000L;
}

void ignore_broken_pipe() {
    struct sigaction ignore{};
    // By default SIGPIPE ends the process; ignored, it lets write fail with EPIPE, which flush
    // records. The setting is process-wide.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

PipeDevice::PipeDevice(int in_fd, int out_fd) : in_fd_(in_fd), output_(out_fd) {
    ignore_broken_pipe();
}

PipeDevice::~PipeDevice() { output_.flush(); }

// A key is always ready on a file: waiting and polling both read the next one, so a
// transcript does not depend on how fast a pipe delivers its bytes.
KeyPoll PipeDevice::wait_key() {
    for (;;) {
        const DecodedKey decoded = decoder_.next(*this);
        switch (decoded.kind) {
            case DecodedKey::Kind::key:
                return KeyPoll{KeyPoll::Status::key, decoded.key};
            case DecodedKey::Kind::end:
                return KeyPoll{KeyPoll::Status::ended, {}};
            case DecodedKey::Kind::dropped:
            case DecodedKey::Kind::unmappable:
                break;
        }
    }
}

int PipeDevice::next_byte(bool /*continuation*/) {
    while (next_ == size_ && !input_ended_) {
        const ssize_t n = ::read(in_fd_, input_, sizeof input_);
        if (n > 0) {
            next_ = 0;
            size_ = static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Sticky: once set, read is not called again and each further call returns
            // end_of_input.
            input_ended_ = true;  // end of file, a read error, or a closed descriptor
        }
    }
    if (next_ == size_) return end_of_input;
    return static_cast<unsigned char>(input_[next_++]);
}

}  // namespace x7
