// The text of a recording: what a game took from its device, line by line, so that the game
// can be played again exactly. The game's only inputs are the keys it takes and the clock
// readings that seed its missions; a recording holds those two, in order, each with the
// milliseconds since the recording began (which set only the pace of a replay).
//
//   x7bomber recording 1          the version line, always first
//   0 clock 45296.78              a clock reading: seconds since midnight, two decimals
//   1520 key s                    a key the game took
//   1544 key Enter
//   1601 key Up
//
// A line is `MS clock S` or `MS key K`, fields separated by one blank, ending with LF (a CR
// before it is allowed). MS is 0 to 999999999999 and never less than the line before. S is
// 0.00 to 86399.99. K is one of:
//   a character 33 to 126 itself         s  S  ?  #
//   Space Backspace Tab Enter Esc        codes 32, 8, 9, 13, 27
//   Ctrl-Enter, Ctrl-A to Ctrl-Z         code 10, codes 1 to 26 (but 8, 9, 10, 13)
//   Up Down Left Right Home End PgUp PgDn Ins Del F1 to F12 Ctrl-Left Ctrl-Right Ctrl-Home
//   Ctrl-End                             the keys without a character code
//   code N                               the character code N, 1 to 255
//   scan N                               code 0 with the scan code N, 0 to 255
// The writer uses a name where there is one; the reader takes every form, and numbers with
// leading zeros. A line holds at most 255 characters. Nothing else is read: a recording that
// is not exactly this is refused with the number of its first bad line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.hpp"
#include "console/key.hpp"

namespace x7 {

inline constexpr std::string_view recording_version_line = "x7bomber recording 1";

struct RecordedEvent {
    enum class Kind { clock, key };
    Kind kind = Kind::key;
    long long milliseconds = 0;  // since the recording began
    long hundredths = 0;         // clock: hundredths of a second since midnight
    Key key;                     // key: the key taken

    bool operator==(const RecordedEvent&) const = default;
};

// The range of a line's time, the writer's and the reader's: a clock that runs past its
// end (a game resumed from a replay near it) is written as the end, so the times of a
// recording never go back and always read.
inline constexpr long long recording_max_milliseconds = 999'999'999'999;
constexpr long long recorded_time(long long milliseconds) {
    return milliseconds < 0                            ? 0
           : milliseconds > recording_max_milliseconds ? recording_max_milliseconds
                                                       : milliseconds;
}

// The version line with its line end.
std::string recording_header();
// One event as its line, with the line end.
std::string format_event(const RecordedEvent& event);
// The text form of a key, as a key line writes it.
std::string key_name(Key key);

struct RecordingError {
    std::size_t line = 0;  // 1 for the first line
    std::string problem;
};

// Reads a recording as it comes, a piece at a time, in constant memory however long it is:
// each event in turn, up to the end of the text or its first bad line.
class RecordingReader {
public:
    // Puts up to `size` bytes of the text into `buffer`: how many, 0 at its end, or the errno
    // of a failed read, negated.
    using Read = std::function<long(char* buffer, std::size_t size)>;
    explicit RecordingReader(Read read) : read_(std::move(read)) {}

    // The next event; nullopt at the end of the text, at its first bad line (error()), or
    // when a read failed (read_error()).
    std::optional<RecordedEvent> next();
    const std::optional<RecordingError>& error() const { return error_; }
    int read_error() const { return read_error_; }

    static constexpr std::size_t longest_line = 255;  // bytes, the CR before the LF included

private:
    enum class Got { line, end, failed };
    Got next_line();  // the next line into line_, without its line end
    void refuse(std::string problem);

    Read read_;
    char chunk_[16384];
    std::size_t next_ = 0;  // chunk_[next_, size_) is read and not yet taken
    std::size_t size_ = 0;
    std::string line_;
    std::size_t number_ = 0;  // of the line in line_; 1 for the version line
    long long earliest_ = 0;  // the time of the event before
    bool over_ = false;
    std::optional<RecordingError> error_;
    int read_error_ = 0;
};

struct ParsedRecording {
    std::vector<RecordedEvent> events;
    std::optional<RecordingError> error;  // set, with no events, when the text is refused
};

// One line of events, without its LF (a CR before it is allowed), as the whole reader reads
// it; `earliest` is the time of the event before (0 for the first). When it is not one,
// nullopt, and `problem` says why. The version line is not an event.
std::optional<RecordedEvent> parse_event_line(std::string_view line, long long earliest,
                                              std::string& problem);

// Reads a whole recording: all of it, or nothing and the first line that is wrong.
ParsedRecording parse_recording(std::string_view text);

}  // namespace x7
