/*
 * Replays terminal output on a grid of cells, so that the result can be read as rows of text.
 * feed() splits the bytes into control characters, ESC [ sequences and UTF-8 characters, and
 * passes the last two to sequence() and put(). Both a wrap in put() and a "\n" go down through
 * line_feed(), which saves the top row before it scrolls away. No partial input is kept between
 * calls, so each feed() needs whole characters and whole sequences.
 */
#include "tests/support/screen_model.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace x7::test {

ScreenModel::ScreenModel() : cells_(rows, std::vector<std::string>(columns, " ")) {}

void ScreenModel::put(std::string glyph) {
    // The wrap waits for the next character: after 80 characters the cursor is still on the last
    // column, so a following "\r\n" moves down one row, not two.
    if (pending_wrap_) {
        column_ = 0;
        line_feed();
    }
    cells_[row_][column_] = std::move(glyph);
    if (column_ == columns - 1) {
        pending_wrap_ = true;
    } else {
        ++column_;
    }
}

void ScreenModel::line_feed() {
    pending_wrap_ = false;
    if (row_ < rows - 1) {
        ++row_;
        return;
    }
    // The top row must be saved before the erase. A blank row then replaces it at the bottom, so
    // cells_ keeps its 24 rows and row_ stays at 23.
    scrolled_.push_back(row(0));
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns, " ");
}

void ScreenModel::sequence(std::string_view body) {
    // The body is never empty, because feed() includes the final byte in it.
    const char final_byte = body.back();
    const std::string_view parameters = body.substr(0, body.size() - 1);
    const bool plain = parameters.find_first_not_of("0123456789") == std::string_view::npos;
    // A missing number becomes 0, which the cursor moves raise to 1: "C" moves one column, "12C"
    // twelve.
    const int n = parameters.empty() || !plain ? 0 : std::stoi(std::string(parameters));
    pending_wrap_ = false;
    if (plain && final_byte == 'A') {
        row_ = std::max(0, row_ - std::max(n, 1));
    } else if (plain && final_byte == 'C') {
        column_ = std::min(columns - 1, column_ + std::max(n, 1));
    } else if (parameters.empty() && final_byte == 'H') {
        row_ = column_ = 0;
    } else if (parameters == "2" && final_byte == 'J') {
        for (auto& line : cells_) std::fill(line.begin(), line.end(), " ");
    } else if (parameters.empty() && final_byte == 'J') {
        for (int c = column_; c < columns; ++c) cells_[row_][c] = " ";
        for (int r = row_ + 1; r < rows; ++r) std::fill(cells_[r].begin(), cells_[r].end(), " ");
    } else if (final_byte == 'q' && parameters.size() == 2 && parameters[1] == ' ') {
        shape_ = parameters[0] - '0';
    } else {
        unknown_.push_back(std::string(body));
    }
}

void ScreenModel::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            column_ = 0;
            pending_wrap_ = false;
        } else if (c == '\n') {
            line_feed();
        } else if (c == '\a') {
            ++bells_;
        } else if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            // The sequence runs up to its first byte from 0x40 to 0x7e. If the bytes end before
            // one comes, the rest is recorded as unknown.
            std::size_t end = i + 2;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
            if (end == bytes.size()) {
                unknown_.push_back(std::string(bytes.substr(i)));
                return;
            }
            // The length counts the final byte too: for ESC [ 1 2 C at i = 0, end is 4 and the
            // body is the 3 bytes "12C".
            sequence(bytes.substr(i + 2, end - i - 1));
            i = end;
        } else if (c < 0x20 || c == 0x7f) {
            unknown_.push_back(std::string(1, static_cast<char>(c)));
        } else {
            // The lead byte gives the length of the UTF-8 character, which takes one cell whatever
            // its width. For 0xe2 that is 3 bytes: i moves on by 2 here and by 1 in the loop.
            std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            put(std::string(bytes.substr(i, length)));
            i += length - 1;
        }
    }
}

std::string ScreenModel::row(int r) const {
    std::string text;
    for (const std::string& cell : cells_[r]) text += cell;
    return as_row(std::move(text));
}

std::string ScreenModel::as_row(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::vector<std::string> ScreenModel::all_rows() const {
    std::vector<std::string> all = scrolled_;
    for (int r = 0; r < rows; ++r) all.push_back(row(r));
    while (!all.empty() && all.back().empty()) all.pop_back();
    return all;
}

}  // namespace x7::test
