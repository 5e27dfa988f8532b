/*
 * Gathers output in memory, turning PC character codes into UTF-8 as they come in, and sends it on
 * only at a flush, to the sink if one is set, else to the descriptor. A failed write and drop()
 * both silence the appends.
 */
#include "devices/fd_writer.hpp"

#include "console/glyphs.hpp"
#include "devices/posix_io.hpp"

namespace x7 {

void FdWriter::append(std::string_view bytes) {
    if (!failed()) buffer_ += bytes;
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
    if (failed()) return;
    const char32_t u = cp437_to_unicode(c);
    if (u < 0x80) {
        buffer_ += static_cast<char>(u);
    } else if (u < 0x800) {
        // The lead byte carries the top five bits, the next the low six: U+00E9 gives 0xC3 0xA9.
        buffer_ += static_cast<char>(0xC0 | (u >> 6));
        buffer_ += static_cast<char>(0x80 | (u & 0x3F));
    } else {  // the set has nothing beyond the Basic Multilingual Plane
        buffer_ += static_cast<char>(0xE0 | (u >> 12));
        buffer_ += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        buffer_ += static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool FdWriter::flush() {
    if (!failed() && !buffer_.empty()) {
        error_ = sink_ ? sink_(buffer_) : posix_io::write_all(fd_, buffer_);
    }
    // Cleared after a failure too, so that no later flush sends the same bytes again.
    buffer_.clear();
    return error_ == 0;
}

}  // namespace x7
