// The game's screen on a terminal that understands ANSI sequences and UTF-8: the characters,
// line ends, bell, cursor shapes and the live echo of a line entry, written to a file
// descriptor. Output only: the devices built on it (the terminal of POSIX systems and of the
// web edition, the Windows console) each read their keys in their own way.
#pragma once

#include <string>
#include <string_view>

#include "console/device.hpp"
#include "devices/fd_writer.hpp"

namespace x7 {

class AnsiScreen : public Device {
public:
    explicit AnsiScreen(int out_fd) : output_(out_fd) {}
    explicit AnsiScreen(FdWriter::Sink sink) : output_(std::move(sink)) {}
    // Moves to a fresh line and flushes.
    ~AnsiScreen() override { finish_output(); }
    AnsiScreen(const AnsiScreen&) = delete;
    AnsiScreen& operator=(const AnsiScreen&) = delete;

    void show_char(unsigned char c) override;
    void show_text(std::string_view text) override;
    void line_end() override;
    void clear_screen() override;
    void bell() override;
    void set_cursor_shape(CursorShape shape) override;
    void flush() override { output_.flush(); }
    void show_entry(std::string_view text, std::size_t cursor, int start_column) override;
    void end_entry() override;
    bool output_failed() const override { return output_.failed(); }

    // The last output (a fresh line, the buffer written); then how the streams ended
    // (posix_io::stream_problem), for the program's exit.
    std::string finish() override;

protected:
    // The last output: a fresh line if the cursor is not in column 1 (so that a shell's
    // prompt starts there), then a flush. Later calls write nothing more.
    void finish_output();
    // True once a cursor shape has been written, so the owner knows to reset it at exit.
    bool cursor_shape_written() const { return shape_set_; }
    // Writes what is buffered; false once a write has failed.
    bool flush_output() { return output_.flush(); }
    void drop_output() { output_.drop(); }  // the terminal hung up: nothing more is shown
    int write_error() const { return output_.error(); }  // the errno of a failed write, or 0
    // The terminal's width in columns (80 until it is set); a live echo is drawn again at
    // the new width.
    void set_width(int columns);
    // Before the program stops: the cursor on a fresh line below the live echo and the
    // current line, everything flushed, so that the shell writes below them.
    void leave_for_stop();
    // The screen's controls, each as its terminal sequence here. A console that has calls of
    // its own for them overrides them, and then does each in order with the text before it.
    virtual void move_rows(int rows);      // rows down (up when negative), in the same column
    virtual void move_right(int columns);  // columns to the right, in the same row
    virtual void erase_below();            // from the cursor to the end of the screen
    virtual void home_and_clear();         // the screen cleared, the cursor at its top left
    virtual void show_cursor_shape(CursorShape shape);
    // After it continues, on a screen that others may have changed, at the width `columns`
    // (0: as it was): the current line of the console again from column 1 of the cursor's
    // row, the live echo with its cursor in place, and the cursor shape of the current mode.
    void repaint_current_line(int columns);

private:
    int row_of(int position) const;  // the terminal row of a position of the console's line
    void go_to_row(int row);         // column 1 of that row
    void go_to(int position);        // the cell of that position
    void rewind_entry();             // after the prompt, the rest erased
    void draw_entry();               // the live echo of entry_text_, cursor in place

    FdWriter output_;
    bool at_line_start_ = true;  // the cursor is in column 1
    bool shape_set_ = false;     // a cursor shape was written
    CursorShape shape_ = CursorShape::underline;
    int width_ = 80;            // the terminal's columns
    std::string line_;          // the console's line so far: the bytes since the last line end
    bool entry_shown_ = false;  // a live echo is on the screen
    std::string entry_text_;    // the entry as last shown
    std::size_t entry_cursor_ = 0;
    int entry_start_ = 0;  // position of the entry's first character in the console's line
    int entry_row_ = 0;    // terminal row of the cursor, counted from the line's first row
    int last_row_ = 0;     // the lowest row the echo has drawn
};

}  // namespace x7
