// The device for a real terminal: standard input and output both terminals, put in raw mode
// for as long as the device lives, and restored on every way out.
#pragma once

#include <deque>
#include <string_view>

#include "console/device.hpp"
#include "console/key_decoder.hpp"
#include "console/pipe_device.hpp"

namespace x7 {

class TerminalDevice final : public Device, private ByteSource {
public:
    // Saves the settings of the terminal on in_fd and switches it to raw mode. One device
    // at a time: the signal handlers restore the settings of the latest one.
    TerminalDevice(int in_fd, int out_fd);
    // Moves to a fresh line, resets the cursor shape and restores the settings.
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    void show_char(unsigned char c) override;
    void line_end() override;
    void clear_screen() override;
    void bell() override;
    void set_cursor_shape(CursorShape shape) override;
    void flush() override;
    void show_entry(std::string_view text, std::size_t cursor, int start_column) override;
    void end_entry() override;

    KeyPoll poll_key() override;
    KeyPoll wait_key() override;
    void pause(long milliseconds) override;
    void delay(long milliseconds) override;
    long hundredths_since_midnight() override { return local_hundredths_since_midnight(); }
    bool output_failed() const override { return output_.failed(); }

private:
    int next_byte(bool continuation) override;
    // Reads what the terminal has within timeout_ms (0: only what is there, negative: wait
    // without limit); false when nothing came.
    bool fill(int timeout_ms);
    // Decodes every byte already read into the key queue.
    void decode_ready();
    // One step of the decoder; a key is queued, an unmappable character beeps.
    void decode_one();
    void move_to_row(int row);  // column 1 of the row, counted from the entry's first row

    int in_fd_;
    FdWriter output_;
    KeyDecoder decoder_{KeyRules::terminal};
    std::deque<Key> keys_;         // keys decoded and not yet taken
    unsigned char input_[256];     // bytes read and not yet decoded: input_[next_, size_)
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    bool input_ended_ = false;     // end of file, hang-up or a read error
    bool at_line_start_ = true;    // the cursor is in column 1
    bool shape_set_ = false;       // a cursor shape was written
    CursorShape shape_ = CursorShape::underline;
    bool entry_shown_ = false;     // a live echo is on the screen
    int entry_start_ = 0;          // linear position of the entry's first character
    int entry_row_ = 0;            // row of the cursor, counted from the entry's first row
};

}  // namespace x7
