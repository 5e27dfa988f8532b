// Buffered output to a file descriptor, as the UTF-8 of the PC glyphs: the part of a device
// that every platform with a C library has, the WebAssembly one included.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace x7 {

// Buffered output to a file descriptor. Once a write fails (the reader went away, or the
// terminal hung up) the buffer and all later output are dropped.
class FdWriter {
public:
    // Where the bytes go instead of a descriptor: it takes each flush's bytes whole and
    // gives 0, or the errno of its failure.
    using Sink = std::function<int(std::string_view bytes)>;

    explicit FdWriter(int fd) : fd_(fd) {}
    explicit FdWriter(Sink sink) : sink_(std::move(sink)) {}

    void append(std::string_view bytes);
    // The UTF-8 of the PC glyph of byte c.
    void append_glyph(unsigned char c);
    // The glyphs of every byte of text in turn.
    void append_glyphs(std::string_view text);
    // Writes the buffer; false once a write has failed.
    bool flush();
    // From here on the output goes nowhere, and that is no failure: the terminal hung up.
    void drop() {
        buffer_.clear();
        dropped_ = true;
    }
    bool failed() const { return error_ != 0 || dropped_; }
    int error() const { return error_; }                    // the errno of the failed write, else 0
    std::size_t pending() const { return buffer_.size(); }  // bytes not yet written

private:
    int fd_ = -1;
    Sink sink_;           // set in place of fd_
    std::string buffer_;  // bytes not yet written
    int error_ = 0;
    bool dropped_ = false;  // drop() was called
};

}  // namespace x7
