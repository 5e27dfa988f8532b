/*
 * Turns the flushes of a replayed game's screen into the event lines of an asciicast. AnsiScreen
 * hands a flush's bytes to write_event, which stamps them with the replay's recorded time, quotes
 * them with json_string and passes the line to write_line. The first errno is kept in error_ and
 * stops later writing, while written_ marks the length to cut back to.
 */
#include "recordings/cast_writer.hpp"

#include "devices/posix_io.hpp"

namespace x7 {

std::string cast_header() { return "{\"version\": 2, \"width\": 80, \"height\": 25}\n"; }

// written_ starts at the header's length, so a first event that fails leaves the header in place.
CastScreen::CastScreen(int fd)
    : AnsiScreen([this](std::string_view bytes) { return write_event(bytes); }),
      fd_(fd),
      written_(static_cast<std::int64_t>(cast_header().size())) {}

int CastScreen::write_event(std::string_view bytes) {
    const long long ms = replay_ ? replay_->recorded_now() : 0;
    std::string thousandths = std::to_string(ms % 1000);
    // Padded to three places: 61007 ms must read 61.007, not 61.7.
    thousandths.insert(0, 3 - thousandths.size(), '0');
    write_line("[" + std::to_string(ms / 1000) + "." + thousandths + ", \"o\", " +
               json_string(bytes) + "]\n");
    return error_;
}

void CastScreen::write_line(const std::string& line) {
    if (error_ != 0) return;
    error_ = posix_io::write_all(fd_, line);
    // Part of the line may have gone in before the write failed: off with it, so that the
    // cast ends at its last whole event.
    if (error_ != 0) {
        posix_io::cut_file(fd_, written_);
        return;
    }
    written_ += static_cast<std::int64_t>(line.size());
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
