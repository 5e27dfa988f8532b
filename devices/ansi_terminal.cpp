// The ANSI terminal: the ANSI screen (devices/ansi_screen, which lists every sequence
// written) with keys read from a terminal that is already raw. Input arrives unprocessed: no
// line buffering, no echo, CR for Enter, DEL for Backspace.
//
// Sequences decoded (by the key decoder's terminal rules):
//   ESC [ A / B / C / D / H / F, also with parameter 1: Up, Down, Right, Left, Home, End
//   ESC O A / B / C / D / H / F: the same keys
//   ESC O P / Q / R / S: F1 to F4
//   ESC [ 1 ; 5 C / D / F / H: Ctrl-Right, Ctrl-Left, Ctrl-End, Ctrl-Home
//   ESC [ n ~: 1 Home, 2 Ins, 3 Del, 4 End, 5 PgUp, 6 PgDn, 7 Home, 8 End, 11-15 F1-F5,
//              17-21 F6-F10, 23 F11, 24 F12
//   ESC [ [ A .. E: F1 to F5
//   ESC alone (nothing within 50 ms): the key 27; DEL (127): Backspace (8); CR: Enter (13);
//   LF: Ctrl-Enter (10); a UTF-8 character: its byte of the PC character set, or a beep and
//   nothing when the set lacks it. Any other complete sequence is dropped.
#include "devices/ansi_terminal.hpp"

#include <cerrno>
#include <climits>
#include <ctime>

#include <poll.h>
#include <unistd.h>

namespace x7 {

namespace {

constexpr int continuation_ms = 50;  // how long the bytes of one sequence may lag
timespec monotonic_now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

long milliseconds_since(const timespec& start) {
    const timespec now = monotonic_now();
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

}  // namespace

bool AnsiTerminal::fill(int timeout_ms) {
    if (input_ended_) return false;
    if (timeout_ms != 0) flush();
    const timespec start = monotonic_now();
    for (;;) {
        int remaining = timeout_ms;
        if (timeout_ms > 0) {
            const long left = timeout_ms - milliseconds_since(start);
            remaining = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd ready{in_fd_, POLLIN, 0};
        const int n = ::poll(&ready, 1, remaining);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;
        if (n > 0) {
            const ssize_t got = ::read(in_fd_, input_, sizeof input_);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got > 0) {
                next_ = 0;
                size_ = static_cast<std::size_t>(got);
                return true;
            }
        }
        input_ended_ = true;  // end of file, hang-up, or an error
        return true;
    }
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
        case DecodedKey::Kind::key: keys_.push_back(decoded.key); break;
        case DecodedKey::Kind::unmappable: bell(); break;
        case DecodedKey::Kind::dropped:
        case DecodedKey::Kind::end: break;
    }
}

void AnsiTerminal::decode_ready() {
    for (;;) {
        if (next_ == size_ && !decoder_.has_pending() && !fill(0)) return;
        decode_one();
    }
}

KeyPoll AnsiTerminal::poll_key() {
    if (keys_.empty()) decode_ready();
    if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return KeyPoll{KeyPoll::Status::key, key};
    }
    if (input_ended_) return KeyPoll{KeyPoll::Status::ended, {}};
    return KeyPoll{KeyPoll::Status::none, {}};
}

KeyPoll AnsiTerminal::wait_key() {
    for (;;) {
        if (!keys_.empty()) {
            const Key key = keys_.front();
            keys_.pop_front();
            return KeyPoll{KeyPoll::Status::key, key};
        }
        if (input_ended_ && next_ == size_ && !decoder_.has_pending()) {
            return KeyPoll{KeyPoll::Status::ended, {}};
        }
        decode_one();  // blocks in poll() for the first byte
    }
}

void AnsiTerminal::pause(long milliseconds) {
    decode_ready();  // keys already typed do not end the pause
    const int timeout =
        milliseconds < 0 ? -1 : static_cast<int>(milliseconds < INT_MAX ? milliseconds : INT_MAX);
    if (next_ == size_ && fill(timeout)) decode_ready();
}

void AnsiTerminal::delay(long milliseconds) {
    flush();
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace x7
