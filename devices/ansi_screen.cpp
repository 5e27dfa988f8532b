// The ANSI screen: the game's 80-column screen on a terminal that is already raw.
//
// Assumptions: the terminal understands the ANSI/VT100 sequences below and is UTF-8; it wraps
// at its width (which its owner tells the screen, 80 until then) and keeps the cursor in the
// last column after writing there until the next character. The game keeps its own column
// count; the device never asks the terminal where its cursor is. Output is not translated,
// so a line end is written as CR LF here.
//
// Sequences written:
//   Sequence: CR LF
//   Effect: line end, to column 1 of the next row (scrolling at the bottom)
//   Sequence: ESC [ H  ESC [ 2 J
//   Effect: home the cursor and clear the screen (the normal screen, so the mission stays in
//           the scrollback)
//   Sequence: BEL
//   Effect: the bell
//   Sequence: ESC [ 3 SP q
//   Effect: blinking underline cursor (overwrite mode)
//   Sequence: ESC [ 1 SP q
//   Effect: blinking block cursor (insert mode); both blink, as the PC's cursor does
//   Sequence: ESC [ 0 SP q
//   Effect: the default cursor; the terminal device writes it at exit and before a stop
//   Sequence: CR, ESC [ n A, ESC [ n B, ESC [ n C, CR LF
//   Effect: the live echo of a line entry moves with these: to column 1, n rows up, n rows
//           down, n columns right, and to a new console line (CR LF makes a new row at the
//           bottom of the screen)
//   Sequence: ESC [ J
//   Effect: clear from the cursor to the end of the screen (behind a line entry's echo)
//   Sequence: SP after the echo
//   Effect: an echo whose end, with the cursor, falls on the terminal's right edge gets a
//           blank, so that the terminal wraps and the cursor has a row to stand on
// Every other byte written is a character: bytes 32-126 as ASCII, every other byte as the
// UTF-8 of its PC glyph, so ESC shows as U+2190.
//
#include "devices/ansi_screen.hpp"

#include <string>

#include "console/console.hpp"
#include "devices/posix_io.hpp"

namespace x7 {

namespace {

constexpr int line_width = Console::line_width;

const char* shape_sequence(CursorShape shape) {
    return shape == CursorShape::block ? "\x1b[1 q" : "\x1b[3 q";
}

std::string csi(int n, char final_byte) { return "\x1b[" + std::to_string(n) + final_byte; }

}  // namespace

void AnsiScreen::move_rows(int rows) {
    output_.append(rows < 0 ? csi(-rows, 'A') : csi(rows, 'B'));
}

void AnsiScreen::move_right(int columns) { output_.append(csi(columns, 'C')); }

void AnsiScreen::erase_below() { output_.append("\x1b[J"); }

void AnsiScreen::home_and_clear() { output_.append("\x1b[H\x1b[2J"); }

void AnsiScreen::show_cursor_shape(CursorShape shape) { output_.append(shape_sequence(shape)); }

std::string AnsiScreen::finish() {
    finish_output();
    return posix_io::stream_problem(0, write_error());
}

void AnsiScreen::finish_output() {
    if (!at_line_start_) output_.append("\r\n");  // the shell's prompt starts on a fresh line
    at_line_start_ = true;
    output_.flush();
}

void AnsiScreen::show_char(unsigned char c) {
    output_.append_glyph(c);
    line_ += static_cast<char>(c);
    at_line_start_ = false;
}

void AnsiScreen::show_text(std::string_view text) {
    output_.append_glyphs(text);
    line_ += text;
    at_line_start_ = line_.empty();
}

void AnsiScreen::line_end() {
    output_.append("\r\n");
    line_.clear();
    at_line_start_ = true;
}

void AnsiScreen::clear_screen() {
    home_and_clear();
    line_.clear();
    at_line_start_ = true;
}

void AnsiScreen::bell() { output_.append("\a"); }

void AnsiScreen::set_cursor_shape(CursorShape shape) {
    if (shape_set_ && shape == shape_) return;
    show_cursor_shape(shape);
    shape_set_ = true;
    shape_ = shape;
}

// --- the live echo ---------------------------------------------------------------------
//
// Positions count characters from the start of the console's line: the entry's character i
// sits at entry_start_ + i. The console breaks its line into rows of 80 with a line end
// (CR LF) and the terminal wraps each of those at its own width, so position p is on the
// terminal row row_of(p), counted from the line's first row, in column p % 80 % width_.
// A terminal that reflows its lines on a resize keeps the cursor on its character, so after
// a resize the rows are counted anew at the new width from the cursor's position.

int AnsiScreen::row_of(int position) const {
    const int rows_per_line = (line_width + width_ - 1) / width_;
    return position / line_width * rows_per_line + position % line_width / width_;
}

void AnsiScreen::go_to_row(int row) {
    output_.append("\r");
    if (row != entry_row_) move_rows(row - entry_row_);
    entry_row_ = row;
}

void AnsiScreen::go_to(int position) {
    go_to_row(row_of(position));
    const int column = position % line_width % width_;
    if (column > 0) move_right(column);
}

// Where the prompt left the cursor, with everything after it erased. A prompt that ends at
// the terminal's right edge left the cursor waiting to wrap, a state no cursor move gives
// back: its last character is written again.
void AnsiScreen::rewind_entry() {
    const int start = entry_start_;
    if (start > 0 && start % line_width == 0) {
        // The console's line is full: the entry goes on the next row.
        go_to_row(row_of(start - 1));
        output_.append("\r\n");
        entry_row_ = row_of(start);
        erase_below();
    } else if (start > 0 && start % line_width % width_ == 0) {
        go_to(start - 1);
        erase_below();
        const auto last = static_cast<std::size_t>(start - 1);
        output_.append_glyph(last < line_.size() ? static_cast<unsigned char>(line_[last]) : ' ');
    } else {
        go_to(start);
        erase_below();
    }
}

void AnsiScreen::draw_entry() {
    rewind_entry();
    int position = entry_start_;
    for (char c : entry_text_) {
        // Below the entry all is blank now, so a line end only moves down (or scrolls).
        if (position > entry_start_ && position % line_width == 0) {
            output_.append("\r\n");
            entry_row_ = row_of(position);
        }
        output_.append_glyph(static_cast<unsigned char>(c));
        entry_row_ = row_of(position);
        ++position;
    }
    const int cursor = entry_start_ + static_cast<int>(entry_cursor_);
    if (cursor == position && position > entry_start_) {
        // The cursor after the last character needs a row to stand on: a new console line,
        // or (where the terminal wraps) a blank that makes the terminal wrap onto the next.
        if (position % line_width == 0) {
            output_.append("\r\n");
            entry_row_ = row_of(position);
        } else if (position % line_width % width_ == 0) {
            output_.append(" ");
            entry_row_ = row_of(position);
        }
    }
    last_row_ = entry_row_;
    go_to(cursor);
}

void AnsiScreen::show_entry(std::string_view text, std::size_t cursor, int start_column) {
    if (!entry_shown_) {
        entry_shown_ = true;
        entry_start_ = start_column - 1;
        entry_row_ = entry_start_ > 0 ? row_of(entry_start_ - 1) : 0;
    }
    entry_text_.assign(text);
    entry_cursor_ = cursor;
    draw_entry();
}

void AnsiScreen::end_entry() {
    if (!entry_shown_) return;
    entry_shown_ = false;
    rewind_entry();
    // An entry that began at column 81 began on the next row; the console's next character
    // first ends the full row, so the cursor goes back to its last column.
    if (entry_start_ > 0 && entry_start_ % line_width == 0) go_to(entry_start_ - 1);
}

void AnsiScreen::set_width(int columns) {
    if (columns < 1 || columns == width_) return;
    const int cursor = entry_start_ + static_cast<int>(entry_cursor_);
    width_ = columns;
    if (!entry_shown_) return;
    entry_row_ = row_of(cursor);
    draw_entry();
}

void AnsiScreen::leave_for_stop() {
    if (entry_shown_) {
        go_to_row(last_row_);
        output_.append("\r\n");
    } else if (!at_line_start_) {
        output_.append("\r\n");
    }
    output_.flush();
}

void AnsiScreen::repaint_current_line(int columns) {
    if (columns > 0) width_ = columns;
    if (shape_set_) show_cursor_shape(shape_);
    output_.append("\r");
    erase_below();
    output_.append_glyphs(line_);
    if (entry_shown_) {
        entry_row_ = entry_start_ > 0 ? row_of(entry_start_ - 1) : 0;
        draw_entry();
    }
    output_.flush();
}

}  // namespace x7
