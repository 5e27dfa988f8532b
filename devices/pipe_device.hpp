// The device for input and output that are not a terminal: keys are the bytes of standard
// input read by the stream rules, output is the screen's characters as UTF-8 with a line end
// as "\n", and nothing waits on the wall clock. The output writer (devices/fd_writer) is
// shared with the terminal devices.
#pragma once

#include "console/stream_device.hpp"
#include "devices/fd_writer.hpp"
#include "devices/posix_io.hpp"

namespace x7 {

class PipeDevice final : public StreamDevice {
public:
    // Reads keys from in_fd and writes to out_fd; neither is closed here. A terminal in its
    // own cooked mode sends its bytes by_line.
    PipeDevice(int in_fd, int out_fd, KeyArrival arrival = KeyArrival::by_byte);
    ~PipeDevice() override;

    void show_char(unsigned char c) override {
        output_.append_glyph(c);
        at_line_start_ = false;
    }
    void show_text(std::string_view text) override {
        output_.append_glyphs(text);
        if (!text.empty()) at_line_start_ = false;
    }
    void line_end() override {
        output_.append("\n");
        at_line_start_ = true;
    }
    void clear_screen() override {}
    void bell() override {}
    void set_cursor_shape(CursorShape) override {}
    // Output is written before every read of the input, so that whoever feeds the pipe has
    // seen each prompt before the game waits for its answer. Keys already read need no
    // write in between: up to flush_bytes gather, one write for many keys, not one each.
    void flush() override {
        if (output_.pending() >= flush_bytes) output_.flush();
    }

    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override {
        return posix_io::local_hundredths_since_midnight();
    }
    bool output_failed() const override { return output_.failed(); }

    // Writes what has been shown so far, now: for a game whose keys come from elsewhere,
    // before it waits for them.
    void write_pending() { output_.flush(); }

    // Writes what is left; then how the streams ended (posix_io::stream_problem). On a
    // terminal in its own cooked mode it first moves to a fresh line when the cursor is not
    // at the start of one (after Ctrl-D at a prompt), so that the shell's prompt does not run
    // on after the game's; a transcript gets nothing more.
    std::string finish() override;

private:
    static constexpr std::size_t flush_bytes = 16384;

    int next_byte(bool continuation) override;

    int in_fd_;
    FdWriter output_;
    char input_[4096];  // bytes read and not yet decoded: input_[next_, size_)
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    bool input_ended_ = false;  // end of file or a read error
    int read_error_ = 0;        // the errno of the failed read, else 0
    bool cooked_terminal_;      // keys come by_line: the terminal echoes them
    // Whether the terminal's cursor is at the start of a line: after the last of what was
    // written and, on a cooked terminal, of what it echoed as it was typed.
    bool at_line_start_ = true;
};

}  // namespace x7
