// The ANSI screen: the game's 80-column screen on a terminal that is already raw.
//
// Assumptions: the terminal understands the ANSI/VT100 sequences below, is UTF-8 and is at
// least 80 columns wide, and wraps no earlier than column 80. The game keeps its own column
// count; the device never asks the terminal where its cursor is. Output is not
// translated, so a line end is written as CR LF here.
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
//   Effect: the default cursor; the terminal device writes it at exit
//   Sequence: CR, ESC [ n A, ESC [ n C, LF
//   Effect: the live echo of a line entry moves with these: to column 1, n rows up, n columns
//           right, one row down (LF makes a new row at the bottom of the screen)
//   Sequence: ESC [ J
//   Effect: clear from the cursor to the end of the screen (behind a line entry's echo)
// Every other byte written is a character: bytes 32-126 as ASCII, every other byte as the
// UTF-8 of its PC glyph, so ESC shows as U+2190.
//
#include "devices/ansi_screen.hpp"

#include <string>

namespace x7 {

namespace {

constexpr int width = 80;

std::string csi(int n, char final_byte) { return "\x1b[" + std::to_string(n) + final_byte; }

}  // namespace

void AnsiScreen::finish() {
    if (!at_line_start_) output_.append("\r\n");  // the shell's prompt starts on a fresh line
    at_line_start_ = true;
    output_.flush();
}

void AnsiScreen::show_char(unsigned char c) {
    output_.append_glyph(c);
    at_line_start_ = false;
}

void AnsiScreen::line_end() {
    output_.append("\r\n");
    at_line_start_ = true;
}

void AnsiScreen::clear_screen() {
    output_.append("\x1b[H\x1b[2J");
    at_line_start_ = true;
}

void AnsiScreen::bell() { output_.append("\a"); }

void AnsiScreen::set_cursor_shape(CursorShape shape) {
    if (shape_set_ && shape == shape_) return;
    output_.append(shape == CursorShape::block ? "\x1b[1 q" : "\x1b[3 q");
    shape_set_ = true;
    shape_ = shape;
}

// The entry's character i sits at the linear position entry_start_ + i: row position / 80
// counted from the row where the entry began, column position % 80 + 1.
void AnsiScreen::move_to_row(int row) {
    output_.append("\r");
    if (row < entry_row_) output_.append(csi(entry_row_ - row, 'A'));
    for (; entry_row_ < row; ++entry_row_) output_.append("\n");
    entry_row_ = row;
}

void AnsiScreen::show_entry(std::string_view text, std::size_t cursor, int start_column) {
    if (!entry_shown_) {
        entry_shown_ = true;
        entry_start_ = start_column - 1;
        entry_row_ = 0;
    }
    const auto move_to = [this](int position) {
        move_to_row(position / width);
        if (position % width > 0) output_.append(csi(position % width, 'C'));
    };
    move_to(entry_start_);
    output_.append("\x1b[J");
    int position = entry_start_;
    for (char c : text) {
        // Below the entry all is blank now, so a line end only moves down (or scrolls).
        if (position > entry_start_ && position % width == 0) move_to_row(position / width);
        output_.append_glyph(static_cast<unsigned char>(c));
        ++position;
    }
    move_to(entry_start_ + static_cast<int>(cursor));
}

void AnsiScreen::end_entry() {
    if (!entry_shown_) return;
    entry_shown_ = false;
    const int row = entry_start_ / width;
    move_to_row(row);
    if (entry_start_ % width > 0) output_.append(csi(entry_start_ % width, 'C'));
    output_.append("\x1b[J");
    // An entry that began at column 81 began on the next row; the console's next character
    // first ends the full row, so the cursor goes back to its last column.
    if (entry_start_ == width) {
        move_to_row(0);
        output_.append(csi(width - 1, 'C'));
    }
}

}  // namespace x7
