#include "console/key_event.hpp"

#include "console/glyphs.hpp"

namespace x7 {

namespace {

namespace vk = virtual_key;

KeyEventMeaning nothing() { return {}; }
KeyEventMeaning press() { return {KeyEventMeaning::Kind::press, {}}; }
KeyEventMeaning typed(Key key) { return {KeyEventMeaning::Kind::key, key}; }

enum Modifier { plain, shifted, ctrl, alt };

// The scan code of a function key under the modifier that counts, or 0.
unsigned char function_scan(std::uint16_t key, Modifier modifier) {
    if (key >= vk::f1 && key <= vk::f10) {
        constexpr unsigned char base[] = {59, 84, 94, 104};
        return static_cast<unsigned char>(base[modifier] + (key - vk::f1));
    }
    if (key == vk::f11 || key == vk::f12) {
        constexpr unsigned char base[] = {133, 135, 137, 139};
        return static_cast<unsigned char>(base[modifier] + (key - vk::f11));
    }
    return 0;
}

// The scan code of a cursor key (gray or on the keypad) under the modifier, 0 for none, or
// -1 when the key is not a cursor key. Alt makes none.
int cursor_scan(std::uint16_t key, Modifier modifier) {
    struct CursorKey {
        std::uint16_t virtual_key;
        unsigned char plain, ctrl;
    };
    constexpr CursorKey keys[] = {
        {vk::home, 71, 119},  {vk::up, 72, 0},    {vk::page_up, 73, 132}, {vk::left, 75, 115},
        {vk::right, 77, 116}, {vk::end, 79, 117}, {vk::down, 80, 0},      {vk::page_down, 81, 118},
        {vk::insert, 82, 0},  {vk::del, 83, 0},
    };
    for (const CursorKey& k : keys) {
        if (k.virtual_key != key) continue;
        if (modifier == alt) return 0;
        return modifier == ctrl ? k.ctrl : k.plain;
    }
    return -1;
}

// Alt with a key of the letter rows or the top row: the PC's Alt codes, by the key's place.
unsigned char alt_scan(std::uint16_t scan) {
    const bool letter_row =
        (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
    if (letter_row) return static_cast<unsigned char>(scan);
    if (scan >= 2 && scan <= 13) return static_cast<unsigned char>(scan + 118);  // 1 .. =
    return 0;
}

// A typed character as a key of the PC character set.
KeyEventMeaning typed_character(char16_t c) {
    if (c >= 0xDC00 && c <= 0xDFFF) return nothing();  // the second half of a pair: beeped
    const int byte = unicode_to_cp437(c);
    if (byte < 0) return {KeyEventMeaning::Kind::unmappable, {}};
    return typed(char_key(static_cast<unsigned char>(byte)));
}

}  // namespace

KeyEventMeaning map_key_event(const KeyEvent& event) {
    const std::uint16_t key = event.virtual_key;
    if (!event.key_down) {
        // Alt and keypad digits: the character comes with the release of Alt.
        if (key == vk::menu && event.character != 0) return typed_character(event.character);
        return nothing();
    }
    if (key == vk::shift || key == vk::control || key == vk::menu) return press();

    const bool has_alt = (event.control_state & (key_state::left_alt | key_state::right_alt)) != 0;
    const bool has_ctrl =
        (event.control_state & (key_state::left_ctrl | key_state::right_ctrl)) != 0;
    const bool has_shift = (event.control_state & key_state::shift) != 0;
    if (has_alt && has_ctrl) {  // AltGr
        if (event.character == 0) return press();
        return typed_character(event.character);
    }
    const Modifier modifier = has_alt ? alt : has_ctrl ? ctrl : has_shift ? shifted : plain;

    if (const unsigned char scan = function_scan(key, modifier); scan != 0) {
        return typed(extended_key(scan));
    }
    // Shift leaves the cursor keys as they are.
    if (const int scan = cursor_scan(key, modifier == shifted ? plain : modifier); scan >= 0) {
        if (scan == 0) return press();
        return typed(extended_key(static_cast<unsigned char>(scan)));
    }
    switch (modifier) {
        case alt:
            if (const unsigned char scan = alt_scan(event.scan_code); scan != 0) {
                return typed(extended_key(scan));
            }
            return press();
        case ctrl:
            if (key >= vk::letter_a && key <= vk::letter_z) {
                return typed(char_key(static_cast<unsigned char>(key - vk::letter_a + 1)));
            }
            if (key == vk::digit_2) return typed(extended_key(scan::ctrl_at));
            if (key == vk::digit_6) return typed(char_key(30));
            if (key == vk::oem_minus) return typed(char_key(31));
            if (key == vk::back) return typed(char_key(127));
            if (key == vk::enter) return typed(char_key(code::line_feed));
            if (key == vk::tab) return press();
            // Ctrl-[ \ ] and Ctrl-Esc, Ctrl-Space: the codes the layout gives them.
            if (event.character == 27 || event.character == 28 || event.character == 29 ||
                event.character == ' ') {
                return typed(char_key(static_cast<unsigned char>(event.character)));
            }
            return press();
        case shifted:
            if (key == vk::tab) return typed(extended_key(15));
            break;
        case plain: break;
    }
    if (event.character != 0) return typed_character(event.character);
    // Some consoles leave out the character of the keys with their own codes.
    switch (key) {
        case vk::back: return typed(char_key(code::backspace));
        case vk::tab: return typed(char_key(code::tab));
        case vk::enter: return typed(char_key(code::enter));
        case vk::escape: return typed(char_key(code::escape));
        default: return press();
    }
}

}  // namespace x7
