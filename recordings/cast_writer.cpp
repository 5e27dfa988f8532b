#include "recordings/cast_writer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

std::optional<long long> time_of(const std::optional<RecordedEvent>& event) {
    if (!event) return std::nullopt;
    return event->milliseconds;
}

}  // namespace

CastClock::CastClock(Device& replay, RecordedEvents times)
    : ForwardingDevice(replay), times_(std::move(times)), next_time_(time_of(times_())) {}

void CastClock::next_event() {
    if (!next_time_) return;
    now_ = std::max(now_, *next_time_);
    next_time_ = time_of(times_());
}

KeyPoll CastClock::taken(KeyPoll poll) {
    if (poll.status == KeyPoll::Status::key) next_event();
    return poll;
}

long CastClock::hundredths_since_midnight() {
    next_event();
    return inner_.hundredths_since_midnight();
}

void CastClock::pause(long milliseconds) {
    inner_.pause(milliseconds);
    pass(milliseconds);
}

void CastClock::delay(long milliseconds) {
    inner_.delay(milliseconds);
    pass(milliseconds < 0 ? 0 : milliseconds);
}

void CastClock::pass(long milliseconds) {
    // A pause ends no later than the key that ended it when the game was played.
    const long long next = next_time_.value_or(std::numeric_limits<long long>::max());
    const long long until =
        milliseconds < 0 ? next : std::min(next, now_ + static_cast<long long>(milliseconds));
    if (until != std::numeric_limits<long long>::max()) now_ = std::max(now_, until);
}

CastScreen::CastScreen(int fd)
    : AnsiScreen([this](std::string_view bytes) { return write_event(bytes); }), fd_(fd) {
    error_ = posix_io::write_all(fd_, "{\"version\": 2, \"width\": 80, \"height\": 25}\n");
}

int CastScreen::write_event(std::string_view bytes) {
    if (error_ != 0) return error_;
    const long long ms = clock_ ? clock_->now() : 0;
    std::string thousandths = std::to_string(ms % 1000);
    thousandths.insert(0, 3 - thousandths.size(), '0');
    error_ = posix_io::write_all(fd_, "[" + std::to_string(ms / 1000) + "." + thousandths +
                                          ", \"o\", " + json_string(bytes) + "]\n");
    return error_;
}

int CastScreen::finish_cast() {
    finish_output();
    return error_;
}

std::string json_string(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n' || c == '\t' || c == '\b') {
            out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\b";
        } else if (u < 0x20 || u == 0x7f) {
            constexpr char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace x7
