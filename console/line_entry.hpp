// The line entry: the buffer a prompt edits, key by key, with no knowledge of any device.
//
// Overwrite is the default mode; Ins (or Ctrl-R) switches to insert. The line holds at most
// 255 characters; a key that would make it longer beeps. Words, for the word moves, are
// runs of ASCII letters and digits.
#pragma once

#include <cstddef>
#include <string>

#include "console/key.hpp"

namespace x7 {

class LineEntry {
public:
    static constexpr std::size_t max_length = 255;

    enum class Effect {
        changed,   // the text, the cursor or the mode may have changed: show it again
        beep,      // the key is refused: ring the bell, nothing changed
        ignored,   // the key has no effect
        enter,     // the entry is complete
        interrupt  // Ctrl-C: the program ends after "*Break*"
    };

    Effect press(Key key);

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    bool insert_mode() const { return insert_; }

private:
    std::string text_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
};

}  // namespace x7
