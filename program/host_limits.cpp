#include "program/host_limits.hpp"

#include <algorithm>
#include <string>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

#if !defined(_WIN32) && !defined(__wasi__)
void arm_ms(std::int64_t milliseconds) { posix_io::arm_hangup_alarm(milliseconds); }

void arm(long seconds) { arm_ms(static_cast<std::int64_t>(seconds) * 1000); }
#endif

}  // namespace

IdleLimitDevice::IdleLimitDevice(Device& inner, long seconds, std::string_view what_ends)
    : ForwardingDevice(inner), seconds_(seconds) {
#if !defined(_WIN32) && !defined(__wasi__)
    posix_io::prepare_hangup_alarm("\r\nx7bomber: no key for " + std::to_string(seconds) +
                                   " s: " + std::string(what_ends) + "\r\n");
#else
    (void)what_ends;
#endif
}

KeyPoll IdleLimitDevice::wait_key() {
#if !defined(_WIN32) && !defined(__wasi__)
    waiting_since_ms_ = -1;  // a wait of its own
    arm(seconds_);
    const KeyPoll key = inner_.wait_key();
    arm(0);
    return key;
#else
    (void)seconds_, (void)waiting_since_ms_;  // no alarm to set here
    return inner_.wait_key();
#endif
}

KeyPoll IdleLimitDevice::wait_answer_key() {
#if !defined(_WIN32) && !defined(__wasi__)
    waiting_since_ms_ = -1;
    arm(seconds_);
    const KeyPoll key = inner_.wait_answer_key();
    arm(0);
    return key;
#else
    return inner_.wait_answer_key();
#endif
}

KeyPoll IdleLimitDevice::wait_key_for(long milliseconds) {
#if !defined(_WIN32) && !defined(__wasi__)
    const std::int64_t now = posix_io::monotonic_ms();
    if (waiting_since_ms_ < 0) waiting_since_ms_ = now;
    // What is left of the limit since the first of these waits, and the millisecond that
    // the clock's whole milliseconds may have lost; at least a moment, so that the timer is
    // set and not cleared.
    arm_ms(std::max<std::int64_t>(1, seconds_ * 1000 - (now - waiting_since_ms_) + 1));
    const KeyPoll key = inner_.wait_key_for(milliseconds);
    arm(0);
    if (key.status != KeyPoll::Status::none) waiting_since_ms_ = -1;
    return key;
#else
    return inner_.wait_key_for(milliseconds);
#endif
}

bool RecordingCapDevice::at_cap() {
    // The size is looked at every so many keys: a flood of keys (a paste, a long autopilot
    // entry) goes past the cap by a few kilobytes at most.
    constexpr unsigned every = 64;
    if (reached_) return true;
    if (calls_++ % every != 0) return false;
    posix_io::FileStatus status;
    reached_ = posix_io::file_status(fd_, status) == 0 && status.size >= cap_;
    return reached_;
}

KeyPoll RecordingCapDevice::poll_key() {
    return at_cap() ? KeyPoll{KeyPoll::Status::ended, {}} : inner_.poll_key();
}

KeyPoll RecordingCapDevice::wait_key() {
    return at_cap() ? KeyPoll{KeyPoll::Status::ended, {}} : inner_.wait_key();
}

KeyPoll RecordingCapDevice::wait_answer_key() {
    return at_cap() ? KeyPoll{KeyPoll::Status::ended, {}} : inner_.wait_answer_key();
}

}  // namespace x7
