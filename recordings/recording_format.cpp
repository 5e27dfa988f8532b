/*
 * Turns recorded keys and clock readings into lines of text and back. Reading ends in read_event,
 * which checks one line against the time of the line before: RecordingReader feeds it lines
 * gathered from chunks, parse_event_line a single line, and parse_recording runs the reader over
 * text in memory. Writing goes through format_event and key_name, which shares its table of names
 * with read_key. The reader stops for good at the end, a refused line or a failed read.
 */
#include "recordings/recording_format.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace x7 {

namespace {

// A row of the table that read_key searches by name and key_name by key, so that both directions
// agree.
struct NamedKey {
    Key key;
    std::string_view name;
};

// Every name, once. Apart from these: F1 to F10 (scan codes 59 to 68), and Ctrl-A to Ctrl-Z
// for the codes 1 to 26 that have no name here.
constexpr NamedKey named_keys[] = {
    {{code::backspace, 0}, "Backspace"},
    {{code::tab, 0}, "Tab"},
    {{code::line_feed, 0}, "Ctrl-Enter"},
    {{code::enter, 0}, "Enter"},
    {{code::escape, 0}, "Esc"},
    {{' ', 0}, "Space"},
    {{0, scan::up}, "Up"},
    {{0, scan::down}, "Down"},
    {{0, scan::left}, "Left"},
    {{0, scan::right}, "Right"},
    {{0, scan::home}, "Home"},
    {{0, scan::end}, "End"},
    {{0, scan::page_up}, "PgUp"},
    {{0, scan::page_down}, "PgDn"},
    {{0, scan::insert}, "Ins"},
    {{0, scan::del}, "Del"},
    {{0, scan::f11}, "F11"},
    {{0, scan::f12}, "F12"},
    {{0, scan::ctrl_left}, "Ctrl-Left"},
    {{0, scan::ctrl_right}, "Ctrl-Right"},
    {{0, scan::ctrl_end}, "Ctrl-End"},
    {{0, scan::ctrl_home}, "Ctrl-Home"},
};

// Lets read_key refuse a Ctrl- letter whose code the table names otherwise, so that this form is
// read only where key_name would write it.
bool has_own_name(unsigned char code) {
    for (const NamedKey& named : named_keys) {
        if (named.key == Key{code, 0}) return true;
    }
    return false;
}

// Digits only, at most max_digits of them; nullopt otherwise.
std::optional<long long> read_digits(std::string_view text, std::size_t max_digits) {
    // The limit on length also keeps value from overflowing: the callers here ask for 12 digits at
    // most.
    if (text.empty() || text.size() > max_digits) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Digits only, whose value has at most max_digits digits after any leading zeros.
std::optional<long long> read_number(std::string_view digits, std::size_t max_digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // Leading zeros no longer count: 000045 passes a limit of 5 digits as 45, and a text of zeros
    // alone keeps its last one.
    return read_digits(digits, max_digits);
}

// Sets no limit on length, unlike read_digits, so that read_event can tell text that is no number
// from a number too large and word the problem accordingly.
bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Tries one printable character, the table, Ctrl- with a capital letter, F1 to F10, and last the
// numbered forms; upper and lower case must match.
std::optional<Key> read_key(std::string_view text) {
    if (text.size() == 1 && text[0] >= 33 && text[0] <= 126) {
        return char_key(static_cast<unsigned char>(text[0]));
    }
    for (const NamedKey& named : named_keys) {
        if (named.name == text) return named.key;
    }
    if (text.size() == 6 && text.starts_with("Ctrl-") && text[5] >= 'A' && text[5] <= 'Z') {
        // Ctrl-C gives 'C' - 'A' + 1 = 3.
        const auto code = static_cast<unsigned char>(text[5] - 'A' + 1);
        if (!has_own_name(code)) return char_key(code);
    }
    // F11 and F12 were found in the table above. F10 becomes scan code 68, while F07 is refused
    // for its leading zero.
    if (text.size() >= 2 && text[0] == 'F' && text[1] != '0') {
        const std::optional<long long> n = read_digits(text.substr(1), 2);
        if (n && *n >= 1 && *n <= 10) return extended_key(static_cast<unsigned char>(58 + *n));
    }
    // low is the smallest number allowed and also picks the kind of key. Code 0 is refused because
    // it marks an extended key, but scan 0 is accepted. A number may stand for a key that has a
    // shorter form: 'code 65' reads as A.
    const auto numbered = [&](std::string_view word, long long low) -> std::optional<Key> {
        if (!text.starts_with(word)) return std::nullopt;
        const std::optional<long long> n = read_number(text.substr(word.size()), 3);
        if (!n || *n < low || *n > 255) return std::nullopt;
        const auto value = static_cast<unsigned char>(*n);
        return low == 1 ? char_key(value) : extended_key(value);
    };
    if (auto key = numbered("code ", 1)) return key;
    return numbered("scan ", 0);
}

// One event line; the problem when it is not one. `earliest` is the time of the line before.
std::optional<RecordedEvent> read_event(std::string_view line, long long earliest,
                                        std::string& problem) {
    if (line.empty()) {
        problem = "an empty line";
        return std::nullopt;
    }
    // With no space in the line, all of it is checked as a time first, and the missing event is
    // reported only once the time has proved good.
    const std::size_t time_end = line.find(' ');
    const std::string_view time = line.substr(0, time_end);
    if (!all_digits(time)) {
        problem = "a line must begin with its time in milliseconds";
        return std::nullopt;
    }
    const std::optional<long long> milliseconds = read_number(time, 12);
    if (!milliseconds || *milliseconds > recording_max_milliseconds) {
        problem = "a time beyond " + std::to_string(recording_max_milliseconds) + " milliseconds";
        return std::nullopt;
    }
    // Equal times pass, since two events can fall within one millisecond.
    if (*milliseconds < earliest) {
        problem = "a time earlier than the line before";
        return std::nullopt;
    }
    if (time_end == std::string_view::npos) {
        problem = "a time with no event after it";
        return std::nullopt;
    }
    const std::string_view rest = line.substr(time_end + 1);
    const std::size_t word_end = rest.find(' ');
    const std::string_view word = rest.substr(0, word_end);
    // Split at the first space only, so that a value can hold a space itself, as in 'key code
    // 200'.
    const std::string_view value =
        word_end == std::string_view::npos ? std::string_view() : rest.substr(word_end + 1);

    RecordedEvent event;
    event.milliseconds = *milliseconds;
    if (word == "clock") {
        event.kind = RecordedEvent::Kind::clock;
        const std::size_t point = value.find('.');
        const std::string_view whole = value.substr(0, point);
        const std::string_view decimals =
            point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
        if (!all_digits(whole) || decimals.size() != 2 || !all_digits(decimals)) {
            problem = "a clock reading must be seconds with two decimals (45296.78)";
            return std::nullopt;
        }
        const std::optional<long long> seconds = read_number(whole, 5);
        // Whole seconds are enough for this test: 86399 passes, and two decimals cannot carry it
        // into the next second.
        if (!seconds || *seconds * 100 >= hundredths_per_day) {
            problem = "a clock reading beyond the day (0.00 to 86399.99)";
            return std::nullopt;
        }
        // 45296.78 becomes 45296 * 100 + 78 = 4529678. The decimals are known to be two digits
        // here, so read_digits cannot return nullopt.
        event.hundredths = static_cast<long>(*seconds * 100 + *read_digits(decimals, 2));
        return event;
    }
    if (word == "key") {
        event.kind = RecordedEvent::Kind::key;
        const std::optional<Key> key = read_key(value);
        if (!key) {
            problem = value.empty() ? "a key line without its key" : "an unknown key";
            return std::nullopt;
        }
        event.key = *key;
        return event;
    }
    problem = word.empty() ? "a time with no event after it"
                           : "an unknown event (a line is 'MS clock S' or 'MS key K')";
    return std::nullopt;
}

}  // namespace

// For a caller that cuts the lines itself: line comes without its newline, and earliest is the
// time of the last event read.
std::optional<RecordedEvent> parse_event_line(std::string_view line, long long earliest,
                                              std::string& problem) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return read_event(line, earliest, problem);
}

std::string recording_header() { return std::string(recording_version_line) + '\n'; }

// The reverse of read_key. The table must be searched first, or a named control code would come
// out as Ctrl- and a letter, which read_key refuses.
std::string key_name(Key key) {
    for (const NamedKey& named : named_keys) {
        if (named.key == key) return std::string(named.name);
    }
    if (key.code == 0) {
        if (key.scan >= scan::f1 && key.scan <= scan::f10) {
            return "F" + std::to_string(key.scan - scan::f1 + 1);
        }
        return "scan " + std::to_string(key.scan);
    }
    if (key.code >= 33 && key.code <= 126) return std::string(1, static_cast<char>(key.code));
    if (key.code <= 26) return std::string("Ctrl-") + static_cast<char>('A' + key.code - 1);
    return "code " + std::to_string(key.code);
}

std::string format_event(const RecordedEvent& event) {
    std::string line = std::to_string(event.milliseconds);
    if (event.kind == RecordedEvent::Kind::clock) {
        // 4529605 leaves 5 here and is written 45296.05; without the added zero read_event would
        // refuse the single decimal.
        const long cents = event.hundredths % 100;
        line += " clock " + std::to_string(event.hundredths / 100) + (cents < 10 ? ".0" : ".") +
                std::to_string(cents);
    } else {
        line += " key " + key_name(event.key);
    }
    line += '\n';
    return line;
}

void RecordingReader::refuse(std::string problem) {
    over_ = true;
    error_ = RecordingError{number_, std::move(problem)};
}

// Gathers one line in line_, over as many chunks as it takes. At Got::end line_ holds whatever
// followed the last newline. An overlong line also comes back as Got::line, with its rest unread,
// so next() must stop there.
RecordingReader::Got RecordingReader::next_line() {
    line_.clear();
    for (;;) {
        if (next_ == size_) {
            // The read function gives a count of bytes, 0 at the end, or an errno made negative.
            const long n = read_(chunk_, sizeof chunk_);
            if (n < 0) {
                read_error_ = static_cast<int>(-n);
                return Got::failed;
            }
            if (n == 0) return Got::end;
            next_ = 0;
            size_ = static_cast<std::size_t>(n);
        }
        const char* start = chunk_ + next_;
        const void* found = std::memchr(start, '\n', size_ - next_);
        const std::size_t taken =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - start)
                  : size_ - next_;
        // Only what can still be a line is kept: one byte over the longest is refused.
        line_.append(start, std::min(taken, longest_line + 1 - line_.size()));
        next_ += taken;
        if (line_.size() > longest_line) return Got::line;
        if (found) {
            ++next_;
            // Dropped only once the newline is found, so it works even when the two bytes came in
            // different chunks.
            if (line_.ends_with('\r')) line_.pop_back();
            return Got::line;
        }
    }
}

// Gives one event a call, passing over the version line on the way. After nullopt, error() and
// read_error() tell a refused line or a failed read from the plain end.
std::optional<RecordedEvent> RecordingReader::next() {
    while (!over_) {
        ++number_;
        const Got got = next_line();
        if (got == Got::failed) {
            over_ = true;
            break;
        }
        if (got == Got::end) {
            // A last line without its newline is refused even if it would parse: 'key F1' may be
            // what is left of 'key F10'.
            if (!line_.empty()) {
                refuse("the line is cut off");
            } else if (number_ == 1) {
                refuse("an empty file, not a recording");
            }
            over_ = true;
            break;
        }
        if (number_ == 1) {
            if (line_ == recording_version_line) continue;
            const std::string_view family = "x7bomber recording ";
            refuse(line_.starts_with(family) && line_.size() <= longest_line
                       ? "a recording of another version (this program reads version 1)"
                       : "not a recording (the first line must be '" +
                             std::string(recording_version_line) + "')");
            break;
        }
        if (line_.size() > longest_line) {
            refuse("a line longer than any event (" + std::to_string(longest_line) +
                   " characters)");
            break;
        }
        std::string problem;
        const std::optional<RecordedEvent> event = read_event(line_, earliest_, problem);
        if (!event) {
            refuse(std::move(problem));
            break;
        }
        earliest_ = event->milliseconds;
        return event;
    }
    return std::nullopt;
}

// Hands text to the reader piece by piece as a file would be read; once text is used up, n is 0,
// which the reader takes as the end.
ParsedRecording parse_recording(std::string_view text) {
    RecordingReader reader([&text](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, text.size());
        if (n > 0) std::memcpy(buffer, text.data(), n);
        text.remove_prefix(n);
        return static_cast<long>(n);
    });
    ParsedRecording parsed;
    while (const std::optional<RecordedEvent> event = reader.next()) {
        parsed.events.push_back(*event);
    }
    if (reader.error()) {
        // All or nothing: the events before a refused line are not given out.
        parsed.events.clear();
        parsed.error = reader.error();
    }
    return parsed;
}

}  // namespace x7
