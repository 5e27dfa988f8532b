// Key events of the Windows console as the PC's keys.
//
// A console key event carries the PC scan code, the virtual key, the typed character
// (UTF-16) and the state of the modifier keys. The keyboard gives, as a PC's does:
//   a typed character: its byte of the PC character set (a beep when the set lacks it); Enter
//     13, Ctrl-Enter 10, Backspace 8, Ctrl-Backspace 127, Tab 9, Esc 27 (also when the console
//     leaves the character of these four out)
//   Ctrl with A to Z: 1 to 26 (the console device gives Ctrl-Break as Ctrl-C, 3); Ctrl-[ \ ]
//     6 - : 27 28 29 30 31; Ctrl-2: code 0, scan 3
//   code 0 and a scan code for:
//                 plain  Shift  Ctrl  Alt
//     F1-F10      59-68  84-93  94-103 104-113
//     F11, F12    133,134 135,136 137,138 139,140
//     Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83,
//     the same with Shift; with Ctrl: Home 119, PgUp 132, Left 115, Right 116, End 117,
//     PgDn 118; Shift-Tab 15
//     Alt with a letter: the letter key's scan code (Alt-Q 16 ... Alt-M 50); Alt with the
//     top row 1 to = : 120 to 131
// Every other key down (Shift, Ctrl or Alt alone, Ctrl-Up, Alt-Home, Ctrl-Tab ...) is a press
// with no key, which ends a pause all the same. Releases are nothing, except the release of
// Alt after a character typed as Alt and keypad digits, which carries that character. Ctrl
// together with Alt is AltGr: the character it types.
#pragma once

#include <cstdint>

#include "console/key.hpp"

namespace x7 {

// The fields of a console key event (KEY_EVENT_RECORD) that give the key.
struct KeyEvent {
    bool key_down = true;
    std::uint16_t virtual_key = 0;    // VK_ code
    std::uint16_t scan_code = 0;      // PC scan code of the physical key
    char16_t character = 0;           // UTF-16 unit typed, 0 for none
    std::uint32_t control_state = 0;  // the console's modifier flags, as below
};

// Bits of KeyEvent::control_state, as the console sets them.
namespace key_state {
constexpr std::uint32_t right_alt = 0x1, left_alt = 0x2, right_ctrl = 0x4, left_ctrl = 0x8,
                        shift = 0x10, enhanced = 0x100;
}

// The virtual keys read here (the Windows API fixes their values; the console device checks
// them against its headers).
namespace virtual_key {
constexpr std::uint16_t back = 0x08, tab = 0x09, enter = 0x0D, shift = 0x10, control = 0x11,
                        menu = 0x12, escape = 0x1B, page_up = 0x21, page_down = 0x22, end = 0x23,
                        home = 0x24, left = 0x25, up = 0x26, right = 0x27, down = 0x28,
                        insert = 0x2D, del = 0x2E, digit_2 = 0x32, digit_6 = 0x36, letter_a = 0x41,
                        letter_z = 0x5A, f1 = 0x70, f10 = 0x79, f11 = 0x7A, f12 = 0x7B,
                        oem_minus = 0xBD;
}

struct KeyEventMeaning {
    enum class Kind {
        nothing,     // a release or a lone surrogate half: nothing happened
        press,       // a key down with no PC key: it ends a pause, nothing is queued
        key,         // `key` was typed
        unmappable,  // a character outside the PC character set: the device beeps
    };
    Kind kind = Kind::nothing;
    Key key;
};

KeyEventMeaning map_key_event(const KeyEvent& event);

}  // namespace x7
