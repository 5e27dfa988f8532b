// Keys as a PC keyboard gives them: a character code, or code 0 and a scan code.
#pragma once

#include <string>

namespace x7 {

struct Key {
    unsigned char code = 0;  // character code; 0 for a key without one
    unsigned char scan = 0;  // scan code, read only when code is 0

    bool operator==(const Key&) const = default;
};

inline Key char_key(unsigned char code) { return Key{code, 0}; }
inline Key extended_key(unsigned char scan) { return Key{0, scan}; }

// The text poll_key gives for a key: one character, or two (code 0, then the scan code).
inline std::string key_text(Key key) {
    if (key.code != 0) return std::string(1, static_cast<char>(key.code));
    return std::string{'\0', static_cast<char>(key.scan)};
}

// Character codes the console treats specially.
namespace code {
constexpr unsigned char ctrl_b = 2, ctrl_c = 3, ctrl_e = 5, ctrl_f = 6, bell = 7, backspace = 8,
                        tab = 9, line_feed = 10, ctrl_k = 11, enter = 13, ctrl_n = 14, ctrl_r = 18,
                        ctrl_t = 20, ctrl_u = 21, escape = 27, right = 28, left = 29;
}

// Scan codes of the keys without a character code.
namespace scan {
constexpr unsigned char f1 = 59, f10 = 68, home = 71, up = 72, page_up = 73, left = 75, right = 77,
                        end = 79, down = 80, page_down = 81, insert = 82, del = 83, ctrl_left = 115,
                        ctrl_right = 116, ctrl_end = 117, ctrl_home = 119, f11 = 133, f12 = 134,
                        ctrl_at = 3;
}

}  // namespace x7
