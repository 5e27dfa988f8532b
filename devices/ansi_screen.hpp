// The game's screen on a terminal that understands ANSI sequences and UTF-8: the characters,
// line ends, bell, cursor shapes and the live echo of a line entry, written to a file
// descriptor. Output only: the devices built on it (the terminal of POSIX systems and of the
// web edition, the Windows console) each read their keys in their own way.
#pragma once

#include <string_view>

#include "console/device.hpp"
#include "devices/fd_writer.hpp"

namespace x7 {

class AnsiScreen : public Device {
public:
    explicit AnsiScreen(int out_fd) : output_(out_fd) {}
    // Moves to a fresh line and flushes.
    ~AnsiScreen() override { finish(); }
    AnsiScreen(const AnsiScreen&) = delete;
    AnsiScreen& operator=(const AnsiScreen&) = delete;

    void show_char(unsigned char c) override;
    void line_end() override;
    void clear_screen() override;
    void bell() override;
    void set_cursor_shape(CursorShape shape) override;
    void flush() override { output_.flush(); }
    void show_entry(std::string_view text, std::size_t cursor, int start_column) override;
    void end_entry() override;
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
    void move_to_row(int row);  // column 1 of the row, counted from the entry's first row

    FdWriter output_;
    bool at_line_start_ = true;  // the cursor is in column 1
    bool shape_set_ = false;     // a cursor shape was written
    CursorShape shape_ = CursorShape::underline;
    bool entry_shown_ = false;  // a live echo is on the screen
    int entry_start_ = 0;       // linear position of the entry's first character
    int entry_row_ = 0;         // row of the cursor, counted from the entry's first row
};

}  // namespace x7
