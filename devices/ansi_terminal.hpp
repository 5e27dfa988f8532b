// The device for a terminal that is already in raw mode: the ANSI/UTF-8 output of the game's
// screen, the live echo of a line entry, and keys decoded by the terminal rules, on two file
// descriptors. It sets no terminal mode and handles no signal, so it runs wherever poll, read
// and write exist: under the terminal device (which adds raw mode and the signals) and in a
// WebAssembly host whose terminal widget is raw by nature.
#pragma once

#include <deque>
#include <string_view>

#include "console/device.hpp"
#include "console/key_decoder.hpp"
#include "devices/fd_writer.hpp"

namespace x7 {

class AnsiTerminal : public Device, private ByteSource {
public:
    AnsiTerminal(int in_fd, int out_fd) : in_fd_(in_fd), output_(out_fd) {}
    // Moves to a fresh line and flushes.
    ~AnsiTerminal() override { finish(); }
    AnsiTerminal(const AnsiTerminal&) = delete;
    AnsiTerminal& operator=(const AnsiTerminal&) = delete;

    void show_char(unsigned char c) override;
    void line_end() override;
    void clear_screen() override;
    void bell() override;
    void set_cursor_shape(CursorShape shape) override;
    void flush() override { output_.flush(); }
    void show_entry(std::string_view text, std::size_t cursor, int start_column) override;
    void end_entry() override;

    KeyPoll poll_key() override;
    KeyPoll wait_key() override;
    void pause(long milliseconds) override;
    void delay(long milliseconds) override;
    long hundredths_since_midnight() override { return local_hundredths_since_midnight(); }
    bool output_failed() const override { return output_.failed(); }

protected:
    // The last output: a fresh line if the cursor is not in column 1 (so that a shell's
    // prompt starts there), then a flush. Later calls write nothing more.
    void finish();
    // True once a cursor shape has been written, so the owner knows to reset it at exit.
    bool cursor_shape_written() const { return shape_set_; }
    // Writes what is buffered; false once a write has failed.
    bool flush_output() { return output_.flush(); }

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
    std::deque<Key> keys_;      // keys decoded and not yet taken
    unsigned char input_[256];  // bytes read and not yet decoded: input_[next_, size_)
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    bool input_ended_ = false;   // end of file, hang-up or a read error
    bool at_line_start_ = true;  // the cursor is in column 1
    bool shape_set_ = false;     // a cursor shape was written
    CursorShape shape_ = CursorShape::underline;
    bool entry_shown_ = false;  // a live echo is on the screen
    int entry_start_ = 0;       // linear position of the entry's first character
    int entry_row_ = 0;         // row of the cursor, counted from the entry's first row
};

}  // namespace x7
