/*
 * Feeds a table of single console key events to map_key_event, turns each result into a short text
 * with describe, and compares that text with the one the row expects. The function gets nothing
 * but the event, so rows are independent and their order carries no meaning. That also decides how
 * a surrogate pair is treated: its halves arrive as two events, the first giving the beep and the
 * second nothing, so one character outside the set beeps once.
 */
#include "console/key_event.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

using namespace key_state;

// "c65" a character key, "x72" code 0 and a scan code, "press", "beep", "nothing".
std::string describe(const KeyEventMeaning& m) {
    // The four kinds must stay distinct in the text, because the table tells a key press that
    // yields no key from an event that is to be passed over entirely.
    switch (m.kind) {
        case KeyEventMeaning::Kind::key:
            // A zero code means the key has no character, and only then does the scan code
            // identify it: Ctrl-A has code 1 and reads "c1", Up has code 0 and scan 72 and reads
            // "x72". With a nonzero code the scan is left out, so the character rows say nothing
            // about it.
            return m.key.code != 0 ? "c" + std::to_string(m.key.code)
                                   : "x" + std::to_string(m.key.scan);
        // A key went down but gives the program no key, as with Shift alone, Ctrl-5 or Alt-Enter.
        case KeyEventMeaning::Kind::press: return "press";
        // The event carries a character that has no byte in the PC's set, such as the euro sign.
        case KeyEventMeaning::Kind::unmappable: return "beep";
        // Expected for releases and for the second half of a surrogate pair. The exception is the
        // release of Alt after digits on the keypad, which carries the composed character and so
        // gives a key, "c130" in the table.
        case KeyEventMeaning::Kind::nothing: return "nothing";
    }
    // Reached when kind is none of the values above. No row expects this text, so such a result
    // fails its comparison.
    return "?";
}

// The rows are filled in by position, so the fields here and in KeyEvent must keep their order.
struct Case {
    const char* what;
    // The control state is a set of bits joined with |. Lock bits must not disturb a character:
    // keypad 8 with 0x20 set still gives "c56". The character may be 0 even where a key has one,
    // and the virtual key then decides: Ctrl-K arrives with 0x4B and no character, and 0x4B - 0x40
    // = 11 gives "c11".
    KeyEvent event;  // key down, virtual key, scan code, character, control state
    // Scan codes here are the PC's and can differ from the event's. Alt with a letter keeps the
    // event's scan (Q: 0x10 gives 16), while Alt with the digit row adds 118 (1: 2 + 118 = 120).
    // F1 is 59 plain, 84 with Shift and 94 with Ctrl; F4 with Alt is 107. F11 and F12 run in pairs
    // from 133, so F12 with Alt is 134 + 6 = 140.
    const char* key;
};

// Key events as the console reports them (US layout unless noted), and the PC's key.
const std::vector<Case> cases = {
    // Characters.
    {"a", {true, 0x41, 0x1E, u'a', 0}, "c97"},
    {"Shift-A", {true, 0x41, 0x1E, u'A', shift}, "c65"},
    {"A with Caps Lock", {true, 0x41, 0x1E, u'A', 0x80}, "c65"},
    {"space", {true, 0x20, 0x39, u' ', 0}, "c32"},
    {"keypad 8, Num Lock on", {true, 0x68, 0x48, u'8', 0x20}, "c56"},
    {"e acute", {true, 0xDE, 0x28, u'\u00E9', 0}, "c130"},
    {"box drawing", {true, 0, 0, u'\u2500', 0}, "c196"},
    {"euro sign", {true, 0x45, 0x12, u'\u20AC', right_alt | left_ctrl}, "beep"},
    {"o double acute, Hungarian", {true, 0xDB, 0x1A, u'\u0151', 0}, "beep"},
    {"first half of a pair", {true, 0, 0, u'\xD83D', 0}, "beep"},
    {"second half of a pair", {true, 0, 0, u'\xDE00', 0}, "nothing"},
    // The keys with their own codes.
    {"Enter", {true, 0x0D, 0x1C, u'\r', 0}, "c13"},
    {"keypad Enter", {true, 0x0D, 0x1C, u'\r', enhanced}, "c13"},
    {"Ctrl-Enter", {true, 0x0D, 0x1C, u'\n', left_ctrl}, "c10"},
    {"Backspace", {true, 0x08, 0x0E, u'\b', 0}, "c8"},
    {"Ctrl-Backspace", {true, 0x08, 0x0E, u'\x7F', right_ctrl}, "c127"},
    {"Esc", {true, 0x1B, 0x01, u'\x1B', 0}, "c27"},
    {"Tab", {true, 0x09, 0x0F, u'\t', 0}, "c9"},
    {"Esc with no character", {true, 0x1B, 0x01, 0, 0}, "c27"},
    {"Enter with no character", {true, 0x0D, 0x1C, 0, 0}, "c13"},
    {"Backspace with no character", {true, 0x08, 0x0E, 0, 0}, "c8"},
    {"Tab with no character", {true, 0x09, 0x0F, 0, 0}, "c9"},
    {"Shift-Tab", {true, 0x09, 0x0F, u'\t', shift}, "x15"},
    {"Ctrl-Tab", {true, 0x09, 0x0F, u'\t', left_ctrl}, "press"},
    // Ctrl with a letter or a sign.
    {"Ctrl-A", {true, 0x41, 0x1E, u'\x01', left_ctrl}, "c1"},
    {"Ctrl-C", {true, 0x43, 0x2E, u'\x03', left_ctrl}, "c3"},
    {"Ctrl-Z, right Ctrl", {true, 0x5A, 0x2C, u'\x1A', right_ctrl}, "c26"},
    {"Ctrl-Shift-U", {true, 0x55, 0x16, u'\x15', left_ctrl | shift}, "c21"},
    {"Ctrl-K with no character", {true, 0x4B, 0x25, 0, left_ctrl}, "c11"},
    {"Ctrl-2", {true, 0x32, 0x03, 0, left_ctrl}, "x3"},
    {"Ctrl-6", {true, 0x36, 0x07, 0, left_ctrl}, "c30"},
    {"Ctrl-minus", {true, 0xBD, 0x0C, 0, left_ctrl}, "c31"},
    {"Ctrl-[", {true, 0xDB, 0x1A, u'\x1B', left_ctrl}, "c27"},
    {"Ctrl-backslash", {true, 0xDC, 0x2B, u'\x1C', left_ctrl}, "c28"},
    {"Ctrl-]", {true, 0xDD, 0x1B, u'\x1D', left_ctrl}, "c29"},
    {"Ctrl-5", {true, 0x35, 0x06, 0, left_ctrl}, "press"},
    {"Ctrl-semicolon", {true, 0xBA, 0x27, u';', left_ctrl}, "press"},
    // The cursor keys, gray (enhanced) or on the keypad with Num Lock off.
    {"Up", {true, 0x26, 0x48, 0, enhanced}, "x72"},
    {"keypad Up", {true, 0x26, 0x48, 0, 0}, "x72"},
    {"Shift-Up", {true, 0x26, 0x48, 0, enhanced | shift}, "x72"},
    {"Down", {true, 0x28, 0x50, 0, enhanced}, "x80"},
    {"Left", {true, 0x25, 0x4B, 0, enhanced}, "x75"},
    {"Right", {true, 0x27, 0x4D, 0, enhanced}, "x77"},
    {"Home", {true, 0x24, 0x47, 0, enhanced}, "x71"},
    {"End", {true, 0x23, 0x4F, 0, enhanced}, "x79"},
    {"PgUp", {true, 0x21, 0x49, 0, enhanced}, "x73"},
    {"PgDn", {true, 0x22, 0x51, 0, enhanced}, "x81"},
    {"Ins", {true, 0x2D, 0x52, 0, enhanced}, "x82"},
    {"keypad Del", {true, 0x2E, 0x53, 0, 0}, "x83"},
    {"Ctrl-Left", {true, 0x25, 0x4B, 0, enhanced | left_ctrl}, "x115"},
    {"Ctrl-Right", {true, 0x27, 0x4D, 0, enhanced | right_ctrl}, "x116"},
    {"Ctrl-End", {true, 0x23, 0x4F, 0, enhanced | left_ctrl}, "x117"},
    {"Ctrl-PgDn", {true, 0x22, 0x51, 0, enhanced | left_ctrl}, "x118"},
    {"Ctrl-Home", {true, 0x24, 0x47, 0, enhanced | left_ctrl}, "x119"},
    {"Ctrl-PgUp", {true, 0x21, 0x49, 0, enhanced | left_ctrl}, "x132"},
    {"Ctrl-Shift-Left", {true, 0x25, 0x4B, 0, enhanced | left_ctrl | shift}, "x115"},
    {"Ctrl-Up", {true, 0x26, 0x48, 0, enhanced | left_ctrl}, "press"},
    {"Ctrl-Del", {true, 0x2E, 0x53, 0, enhanced | left_ctrl}, "press"},
    {"Alt-Home", {true, 0x24, 0x47, 0, enhanced | left_alt}, "press"},
    {"keypad 5, Num Lock off", {true, 0x0C, 0x4C, 0, 0}, "press"},
    // The function keys and their shifts; Alt before Ctrl before Shift.
    {"F1", {true, 0x70, 0x3B, 0, 0}, "x59"},
    {"F10", {true, 0x79, 0x44, 0, 0}, "x68"},
    {"F11", {true, 0x7A, 0x57, 0, 0}, "x133"},
    {"F12", {true, 0x7B, 0x58, 0, 0}, "x134"},
    {"Shift-F1", {true, 0x70, 0x3B, 0, shift}, "x84"},
    {"Shift-F10", {true, 0x79, 0x44, 0, shift}, "x93"},
    {"Shift-F12", {true, 0x7B, 0x58, 0, shift}, "x136"},
    {"Ctrl-F1", {true, 0x70, 0x3B, 0, left_ctrl}, "x94"},
    {"Ctrl-Shift-F2", {true, 0x71, 0x3C, 0, left_ctrl | shift}, "x95"},
    {"Ctrl-F11", {true, 0x7A, 0x57, 0, right_ctrl}, "x137"},
    {"Alt-F4", {true, 0x73, 0x3E, 0, left_alt}, "x107"},
    {"Alt-F10", {true, 0x79, 0x44, 0, left_alt}, "x113"},
    {"Alt-Shift-F12", {true, 0x7B, 0x58, 0, left_alt | shift}, "x140"},
    // Alt with a key: its place on the keyboard, whatever it types.
    {"Alt-Q", {true, 0x51, 0x10, u'q', left_alt}, "x16"},
    {"Alt-A", {true, 0x41, 0x1E, u'a', left_alt}, "x30"},
    {"Alt-L", {true, 0x4C, 0x26, u'l', left_alt}, "x38"},
    {"Alt-M", {true, 0x4D, 0x32, u'm', right_alt}, "x50"},
    {"Alt-1", {true, 0x31, 0x02, u'1', left_alt}, "x120"},
    {"Alt-0", {true, 0x30, 0x0B, u'0', left_alt}, "x129"},
    {"Alt-=", {true, 0xBB, 0x0D, u'=', left_alt}, "x131"},
    {"Alt-semicolon", {true, 0xBA, 0x27, u';', left_alt}, "press"},
    // The ends of the letter rows and the keys beside them.
    {"Alt-P", {true, 0x50, 0x19, u'p', left_alt}, "x25"},
    {"Alt-Z", {true, 0x5A, 0x2C, u'z', left_alt}, "x44"},
    {"Alt-[", {true, 0xDB, 0x1A, u'[', left_alt}, "press"},
    {"Alt-backslash", {true, 0xDC, 0x2B, u'\\', left_alt}, "press"},
    {"Alt-comma", {true, 0xBC, 0x33, u',', left_alt}, "press"},
    {"Alt-Enter", {true, 0x0D, 0x1C, u'\r', left_alt}, "press"},
    {"Alt with keypad 1", {true, 0x61, 0x4F, 0, left_alt | 0x20}, "press"},
    {"Alt released after keypad 1 3 0", {false, 0x12, 0x38, u'\u00E9', 0}, "c130"},
    {"Alt released alone", {false, 0x12, 0x38, 0, 0}, "nothing"},
    // AltGr (Ctrl and Alt together): the character the layout gives.
    {"AltGr-Q, German", {true, 0x51, 0x10, u'@', right_alt | left_ctrl}, "c64"},
    {"AltGr with no character", {true, 0x51, 0x10, 0, right_alt | left_ctrl}, "press"},
    // Keys that give no key still count as pressed; releases never do.
    {"Shift alone", {true, 0x10, 0x2A, 0, shift}, "press"},
    {"Ctrl alone", {true, 0x11, 0x1D, 0, left_ctrl}, "press"},
    {"Alt alone", {true, 0x12, 0x38, 0, left_alt}, "press"},
    {"Caps Lock", {true, 0x14, 0x3A, 0, 0}, "press"},
    {"a released", {false, 0x41, 0x1E, u'a', 0}, "nothing"},
    {"Up released", {false, 0x26, 0x48, 0, enhanced}, "nothing"},
};

// Several rows fix an order of tests inside the mapping. Ctrl and Alt together must be recognised
// before Alt alone, or German AltGr-Q would give "x16" instead of "c64". Right Alt without Ctrl is
// still plain Alt, as Alt-M shows.
TEST(KeyEvent, MapsToThePcKey) {
    // The left side is a std::string, so the texts are compared and not the pointers. A failed row
    // prints its name and the loop goes on with the next.
    for (const Case& c : cases) EXPECT_EQ(describe(map_key_event(c.event)), c.key) << c.what;
}

}  // namespace
}  // namespace x7::test
