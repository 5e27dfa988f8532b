// The autopilot's line, as far as its reading can still depend on it: however many keys are
// typed, it holds a few hundred bytes.
//
// The line is read as up to three fields, split at its first two commas; each field's
// number is read from a window of 128 characters after its leading blanks (number_parse).
// So of each field only the window can matter, and of the rest only how much there is: the
// leading blanks and what follows the window are kept as counts. The line's last byte can be
// deleted again and again, and each deletion takes the count, the window or the comma that
// the byte was part of, as the whole line would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/number_parse.hpp"

namespace x7 {

class AutopilotLine {
public:
    // Every byte of `bytes` added at the end.
    void append(std::string_view bytes);
    // The last byte deleted; the first one, the blank the line starts with, never is.
    void delete_last();
    // The bytes in the line as typed.
    std::uint64_t length() const;
    // A line of at most a few hundred bytes that reads as the same fields as the line typed:
    // the same commas where they matter, the same windows, and one blank for any run of
    // leading blanks.
    std::string text() const;

private:
    static constexpr int field_count = 3;  // a comma in the third field is only a character

    struct Field {
        std::uint64_t blanks = 0;  // leading blanks
        std::string window;        // what follows them, up to number_window bytes
        std::uint64_t rest = 0;    // bytes after the window, up to the next field's comma
    };

    Field fields_[field_count] = {{1, {}, 0}, {}, {}};  // the line starts with one blank
    int last_ = 0;                                      // the field being typed
};

}  // namespace x7
