/*
 * Passes a game's calls on to another device and turns each key and clock reading that comes back
 * into a line of text. All lines go through write_line, which writes, counts or drops them,
 * depending on whether there is a file and whether a write has failed. The byte total it keeps
 * tells where to cut the file after a failed write.
 */
#include "recordings/recording_device.hpp"

#include "devices/posix_io.hpp"

namespace x7 {

LiveClock::LiveClock() : start_(posix_io::monotonic_ms()) {}

std::int64_t LiveClock::milliseconds() { return posix_io::monotonic_ms() - start_; }

// --- recording ---------------------------------------------------------------------------

RecordingDevice::RecordingDevice(Device& inner, int fd, GameClock& clock, VersionLine version)
    : ForwardingDevice(inner), fd_(fd), clock_(clock) {
    if (fd_ >= 0) begin_file(version);
}

void RecordingDevice::begin_file(VersionLine version) {
    if (version == VersionLine::write) {
        write_line(recording_header());
        return;
    }
    // The version line is there already, so only the totals take it in; without its bytes in
    // written_, a later cut would take off the end of good lines.
    lines_ = 1;
    written_ = static_cast<std::int64_t>(recording_header().size());
}

void RecordingDevice::start_file(int fd, VersionLine version, RecordedEvents earlier) {
    fd_ = fd;
    begin_file(version);
    // fd_ is set by now, so write_line writes these events instead of counting them again.
    for (; unwritten_ > 0; --unwritten_) {
        const std::optional<RecordedEvent> event = earlier();
        if (!event) break;
        write_line(format_event(*event));
    }
    unwritten_ = 0;
}

KeyPoll RecordingDevice::noted(KeyPoll poll) {
    if (poll.status == KeyPoll::Status::key) {
        write_line(format_event(
            {RecordedEvent::Kind::key, recorded_time(clock_.milliseconds()), 0, poll.key}));
    }
    return poll;
}

long RecordingDevice::hundredths_since_midnight() {
    const long hundredths = inner_.hundredths_since_midnight();
    write_line(format_event(
        {RecordedEvent::Kind::clock, recorded_time(clock_.milliseconds()), hundredths, {}}));
    return hundredths;
}

void RecordingDevice::write_line(const std::string& line) {
    if (fd_ < 0) {
        ++unwritten_;
        return;
    }
    if (write_error_ != 0) return;
    write_error_ = posix_io::write_all(fd_, line);
    if (write_error_ != 0) {
        // Part of the line may have gone in before the write failed: off with it.
        posix_io::cut_file(fd_, written_);
        return;
    }
    ++lines_;
    written_ += static_cast<std::int64_t>(line.size());
}

}  // namespace x7
