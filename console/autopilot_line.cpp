/*
 * Keeps the typed line as three fields of counts and text, appended to and deleted from at the end
 * of the current field, and rebuilds a short line from them.
 */
#include "console/autopilot_line.hpp"

namespace x7 {

void AutopilotLine::append(std::string_view bytes) {
    for (const char c : bytes) {
        Field& field = fields_[last_];
        if (c == ',' && last_ + 1 < field_count) {
            ++last_;
        } else if (field.window.empty() && field.rest == 0 && is_leading_blank(c)) {
            ++field.blanks;
        } else if (field.window.size() < number_window) {
            field.window += c;
        } else {
            // After 130 characters the window holds 128 and this is 2, so the next two deletions
            // touch the count alone.
            ++field.rest;
        }
    }
}

void AutopilotLine::delete_last() {
    if (length() <= 1) return;
    Field& field = fields_[last_];
    // Deletion undoes append in reverse: rest, window, blanks, then the comma, which reopens the
    // earlier field as it was left.
    if (field.rest > 0) {
        --field.rest;
    } else if (!field.window.empty()) {
        field.window.pop_back();
    } else if (field.blanks > 0) {
        --field.blanks;
    } else {
        --last_;  // the comma before the field
    }
}

std::uint64_t AutopilotLine::length() const {
    std::uint64_t bytes = static_cast<std::uint64_t>(last_);  // the commas
    for (int i = 0; i <= last_; ++i) {
        bytes += fields_[i].blanks + fields_[i].window.size() + fields_[i].rest;
    }
    return bytes;
}

std::string AutopilotLine::text() const {
    std::string line;
    for (int i = 0; i <= last_; ++i) {
        if (i > 0) line += ',';
        const Field& field = fields_[i];
        if (field.blanks > 0) line += ' ';
        line += field.window;  // what comes after a full window is never read
    }
    return line;
}

}  // namespace x7
