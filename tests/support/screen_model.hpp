// A small terminal of 80 by 24 that understands the sequences the terminal device writes,
// so that a test reads what a person would see. Any other sequence is recorded as unknown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace x7::test {

class ScreenModel {
public:
    static constexpr int rows = 24;
    static constexpr int columns = 80;

    ScreenModel();
    explicit ScreenModel(std::string_view bytes) : ScreenModel() { feed(bytes); }

    void feed(std::string_view bytes);

    // Row r (0 to 23) of the visible screen as UTF-8, without its trailing blanks.
    std::string row(int r) const;
    // A line of text as row() gives it back once it is on the screen.
    static std::string as_row(std::string line);
    // Every row shown since the start, the ones scrolled off the top first, in the same form;
    // the empty rows at the bottom are left out.
    std::vector<std::string> all_rows() const;
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_ + 1; }  // 1 to 80
    int cursor_shape() const { return shape_; }        // the last ESC [ n SP q, -1 before any
    int bells() const { return bells_; }
    const std::vector<std::string>& unknown() const { return unknown_; }

private:
    void put(std::string glyph);
    void line_feed();
    void sequence(std::string_view body);  // what follows ESC [

    std::vector<std::vector<std::string>> cells_;
    std::vector<std::string> scrolled_;  // rows scrolled off the top, as row() gives them
    int row_ = 0;
    int column_ = 0;
    bool pending_wrap_ = false;  // the last column was written; the next character wraps
    int shape_ = -1;
    int bells_ = 0;
    std::vector<std::string> unknown_;
};

}  // namespace x7::test
