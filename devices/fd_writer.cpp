#include "devices/fd_writer.hpp"

#include <cerrno>
#include <ctime>

#include <unistd.h>

#include "console/glyphs.hpp"

namespace x7 {

void FdWriter::append(std::string_view bytes) {
    if (!failed_) buffer_ += bytes;
}

void FdWriter::append_glyphs(std::string_view text) {
    while (!text.empty()) {
        // Bytes 32 to 126 are their own glyphs: such a run is copied whole.
        std::size_t ascii = 0;
        while (ascii < text.size() && text[ascii] >= 32 && text[ascii] < 127) ++ascii;
        append(text.substr(0, ascii));
        if (ascii == text.size()) return;
        append_glyph(static_cast<unsigned char>(text[ascii]));
        text.remove_prefix(ascii + 1);
    }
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
        buffer_ += static_cast<char>(0xE0 | (u >> 12));
        buffer_ += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        buffer_ += static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool FdWriter::flush() {
    std::size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            failed_ = true;
        }
    }
    buffer_.clear();
    return !failed_;
}

long local_hundredths_since_midnight() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L +
           now.tv_nsec / 10000000L;
}

}  // namespace x7
