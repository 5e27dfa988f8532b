// The ANSI terminal: the ANSI screen (devices/ansi_screen, which lists every sequence
// written) with keys read from a terminal that is already raw. Input arrives unprocessed: no
// line buffering, no echo, CR for Enter, DEL for Backspace.
//
// Sequences decoded: those of the key decoder's terminal rules, whose table in
// console/key_decoder.hpp lists every sequence and byte it decodes; here an ESC is alone when
// nothing follows it within 50 ms, and a character the PC character set lacks beeps.
#include "devices/ansi_terminal.hpp"

#include <algorithm>
#include <cstdint>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

constexpr int continuation_ms = 50;  // how long the bytes of one sequence may lag

}  // namespace

bool AnsiTerminal::fill(long timeout_ms, int ready_fd) {
    if (input_ended_) return false;
    if (timeout_ms != 0) flush();
    const std::int64_t deadline = timeout_ms > 0 ? posix_io::monotonic_ms() + timeout_ms : 0;
    for (;;) {
        long left = timeout_ms;
        if (timeout_ms > 0)
            left = std::max<long>(0, static_cast<long>(deadline - posix_io::monotonic_ms()));
        const posix_io::ReadResult got =
            posix_io::read_some_or_wake(in_fd_, input_, sizeof input_, left, wake_fd_, ready_fd);
        switch (got.status) {
            case posix_io::ReadResult::Status::data:
                next_ = 0;
                size_ = got.size;
                return true;
            case posix_io::ReadResult::Status::timed_out:
            case posix_io::ReadResult::Status::ready: return false;
            case posix_io::ReadResult::Status::woken:
                wake();
                if (input_ended_) return true;
                flush();
                continue;
            case posix_io::ReadResult::Status::ended: break;
            case posix_io::ReadResult::Status::failed: read_error_ = got.error; break;
        }
        input_ended_ = true;  // end of file, hang-up, or an error
        return true;
    }
}

std::string AnsiTerminal::finish() {
    finish_output();
    return posix_io::stream_problem(read_error_, write_error());
}

int AnsiTerminal::next_byte(bool continuation) {
    if (next_ == size_) fill(continuation ? continuation_ms : -1);
    if (next_ < size_) return input_[next_++];
    if (input_ended_) return end_of_input;
    return no_byte;
}

void AnsiTerminal::decode_one() {
    const DecodedKey decoded = decoder_.next(*this);
    switch (decoded.kind) {
        case DecodedKey::Kind::key: keys_.push(decoded.key); break;
        case DecodedKey::Kind::unmappable: bell(); break;
        case DecodedKey::Kind::dropped:
        case DecodedKey::Kind::end: break;
    }
}

void AnsiTerminal::decode_ready() {
    while (!keys_.full()) {
        if (next_ == size_ && !decoder_.has_pending() && !fill(0)) return;
        decode_one();
    }
}

KeyPoll AnsiTerminal::poll_key() {
    if (keys_.empty()) decode_ready();
    return keys_.take(input_ended_);
}

KeyPoll AnsiTerminal::wait_key() {
    for (;;) {
        if (!keys_.empty()) return keys_.take(false);
        if (input_ended_ && next_ == size_ && !decoder_.has_pending()) {
            return KeyPoll{KeyPoll::Status::ended, {}};
        }
        decode_one();  // blocks in poll() for the first byte
    }
}

void AnsiTerminal::pause(long milliseconds) { pause_until_ready(milliseconds, -1); }

void AnsiTerminal::pause_until_ready(long milliseconds, int ready_fd) {
    decode_ready();  // keys already typed do not end the pause
    if (next_ == size_ && fill(milliseconds, ready_fd)) decode_ready();
}

void AnsiTerminal::delay(long milliseconds) {
    flush();
    const std::int64_t deadline = posix_io::monotonic_ms() + std::max(0L, milliseconds);
    while (posix_io::sleep_ms_or_wake(static_cast<long>(deadline - posix_io::monotonic_ms()),
                                      wake_fd_)) {
        wake();
        if (input_ended_) return;  // a pause for a terminal gone is no pause
        flush();
    }
}

}  // namespace x7
