// The ANSI terminal: the game's 80-column screen on a terminal that is already raw.
//
// Assumptions: the terminal understands the ANSI/VT100 sequences below, is UTF-8 and is at
// least 80 columns wide, and wraps no earlier than column 80. The game keeps its own column
// count; the device never asks the terminal where its cursor is. Input arrives unprocessed:
// no line buffering, no echo, CR for Enter, DEL for Backspace; output is not translated, so a
// line end is written as CR LF here.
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
// Sequences decoded (by the key decoder's terminal rules):
//   ESC [ A / B / C / D / H / F, also with parameter 1: Up, Down, Right, Left, Home, End
//   ESC O A / B / C / D / H / F: the same keys
//   ESC O P / Q / R / S: F1 to F4
//   ESC [ 1 ; 5 C / D / F / H: Ctrl-Right, Ctrl-Left, Ctrl-End, Ctrl-Home
//   ESC [ n ~: 1 Home, 2 Ins, 3 Del, 4 End, 5 PgUp, 6 PgDn, 7 Home, 8 End, 11-15 F1-F5,
//              17-21 F6-F10, 23 F11, 24 F12
//   ESC [ [ A .. E: F1 to F5
//   ESC alone (nothing within 50 ms): the key 27; DEL (127): Backspace (8); CR: Enter (13);
//   LF: Ctrl-Enter (10); a UTF-8 character: its byte of the PC character set, or a beep and
//   nothing when the set lacks it. Any other complete sequence is dropped.
#include "devices/ansi_terminal.hpp"

#include <cerrno>
#include <climits>
#include <ctime>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace x7 {

namespace {

constexpr int continuation_ms = 50;  // how long the bytes of one sequence may lag
constexpr int width = 80;

timespec monotonic_now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

long milliseconds_since(const timespec& start) {
    const timespec now = monotonic_now();
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

std::string csi(int n, char final_byte) { return "\x1b[" + std::to_string(n) + final_byte; }

}  // namespace

void AnsiTerminal::finish() {
    if (!at_line_start_) output_.append("\r\n");  // the shell's prompt starts on a fresh line
    at_line_start_ = true;
    output_.flush();
}

// --- output ----------------------------------------------------------------------------------

void AnsiTerminal::show_char(unsigned char c) {
    output_.append_glyph(c);
    at_line_start_ = false;
}

void AnsiTerminal::line_end() {
    output_.append("\r\n");
    at_line_start_ = true;
}

void AnsiTerminal::clear_screen() {
    output_.append("\x1b[H\x1b[2J");
    at_line_start_ = true;
}

void AnsiTerminal::bell() { output_.append("\a"); }

void AnsiTerminal::set_cursor_shape(CursorShape shape) {
    if (shape_set_ && shape == shape_) return;
    output_.append(shape == CursorShape::block ? "\x1b[1 q" : "\x1b[3 q");
    shape_set_ = true;
    shape_ = shape;
}

// The entry's character i sits at the linear position entry_start_ + i: row position / 80
// counted from the row where the entry began, column position % 80 + 1.
void AnsiTerminal::move_to_row(int row) {
    output_.append("\r");
    if (row < entry_row_) output_.append(csi(entry_row_ - row, 'A'));
    for (; entry_row_ < row; ++entry_row_) output_.append("\n");
    entry_row_ = row;
}

void AnsiTerminal::show_entry(std::string_view text, std::size_t cursor, int start_column) {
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

void AnsiTerminal::end_entry() {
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

// --- keys --------------------------------------------------------------------------------

bool AnsiTerminal::fill(int timeout_ms) {
    if (input_ended_) return false;
    if (timeout_ms != 0) flush();
    const timespec start = monotonic_now();
    for (;;) {
        int remaining = timeout_ms;
        if (timeout_ms > 0) {
            const long left = timeout_ms - milliseconds_since(start);
            remaining = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd ready{in_fd_, POLLIN, 0};
        const int n = ::poll(&ready, 1, remaining);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;
        if (n > 0) {
            const ssize_t got = ::read(in_fd_, input_, sizeof input_);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got > 0) {
                next_ = 0;
                size_ = static_cast<std::size_t>(got);
                return true;
            }
        }
        input_ended_ = true;  // end of file, hang-up, or an error
        return true;
    }
}

int AnsiTerminal::next_byte(bool continuation) {
    if (next_ == size_) fill(continuation ? continuation_ms : -1);
    if (next_ < size_) return input_[next_++];
    if (input_ended_) return end_of_input;
    return no_byte;
}

void AnsiTerminal::decode_one() {
    const DecodedKey decoded = decoder_.next(*this);
    switch (decoded.kind) {
        case DecodedKey::Kind::key: keys_.push_back(decoded.key); break;
        case DecodedKey::Kind::unmappable: bell(); break;
        case DecodedKey::Kind::dropped:
        case DecodedKey::Kind::end: break;
    }
}

void AnsiTerminal::decode_ready() {
    for (;;) {
        if (next_ == size_ && !decoder_.has_pending() && !fill(0)) return;
        decode_one();
    }
}

KeyPoll AnsiTerminal::poll_key() {
    if (keys_.empty()) decode_ready();
    if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return KeyPoll{KeyPoll::Status::key, key};
    }
    if (input_ended_) return KeyPoll{KeyPoll::Status::ended, {}};
    return KeyPoll{KeyPoll::Status::none, {}};
}

KeyPoll AnsiTerminal::wait_key() {
    for (;;) {
        if (!keys_.empty()) {
            const Key key = keys_.front();
            keys_.pop_front();
            return KeyPoll{KeyPoll::Status::key, key};
        }
        if (input_ended_ && next_ == size_ && !decoder_.has_pending()) {
            return KeyPoll{KeyPoll::Status::ended, {}};
        }
        decode_one();  // blocks in poll() for the first byte
    }
}

void AnsiTerminal::pause(long milliseconds) {
    decode_ready();  // keys already typed do not end the pause
    const int timeout =
        milliseconds < 0 ? -1 : static_cast<int>(milliseconds < INT_MAX ? milliseconds : INT_MAX);
    if (next_ == size_ && fill(timeout)) decode_ready();
}

void AnsiTerminal::delay(long milliseconds) {
    flush();
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace x7
