// Buffered output to a file descriptor, as the UTF-8 of the PC glyphs: the part of a device
// that every platform with a C library has, the WebAssembly one included.
#pragma once

#include <string>
#include <string_view>

namespace x7 {

// Buffered output to a file descriptor. Once a write fails (the reader went away, or the
// terminal hung up) the buffer and all later output are dropped.
class FdWriter {
public:
    explicit FdWriter(int fd) : fd_(fd) {}

    void append(std::string_view bytes);
    // The UTF-8 of the PC glyph of byte c.
    void append_glyph(unsigned char c);
    // The glyphs of every byte of text in turn.
    void append_glyphs(std::string_view text);
    // Writes the buffer; false once a write has failed.
    bool flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }                    // the errno of the failed write, else 0
    std::size_t pending() const { return buffer_.size(); }  // bytes not yet written

private:
    int fd_;
    std::string buffer_;  // bytes not yet written
    int error_ = 0;
};

}  // namespace x7
