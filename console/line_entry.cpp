#include "console/line_entry.hpp"

namespace x7 {

namespace {

bool is_word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Codes below 32 that are typed into the line like letters.
bool is_control_character(unsigned char c) {
    return c == 1 || c == 4 || c == 15 || c == 16 || c == 17 || c == 19 || (c >= 22 && c <= 26);
}

enum class Action {
    character,
    enter,
    backspace,
    del,
    left,
    right,
    home,
    end,
    word_left,
    word_right,
    delete_to_end,
    erase,
    toggle_insert,
    tab,
    interrupt,
    ignore,
    refuse
};

Action action_of(Key key) {
    if (key.code == 0) {
        switch (key.scan) {
            case scan::left: return Action::left;
            case scan::right: return Action::right;
            case scan::home: return Action::home;
            case scan::end: return Action::end;
            case scan::ctrl_left: return Action::word_left;
            case scan::ctrl_right: return Action::word_right;
            case scan::ctrl_end: return Action::delete_to_end;
            case scan::insert: return Action::toggle_insert;
            case scan::del: return Action::del;
            case scan::f11:
            case scan::f12: return Action::ignore;
            default:
                if (key.scan >= scan::f1 && key.scan <= scan::f10) return Action::ignore;
                return Action::refuse;
        }
    }
    if (key.code >= 32 || is_control_character(key.code)) return Action::character;
    switch (key.code) {
        case code::enter: return Action::enter;
        case code::backspace: return Action::backspace;
        case code::left: return Action::left;
        case code::right: return Action::right;
        case code::ctrl_k: return Action::home;
        case code::ctrl_n: return Action::end;
        case code::ctrl_b: return Action::word_left;
        case code::ctrl_f: return Action::word_right;
        case code::ctrl_e: return Action::delete_to_end;
        case code::escape:
        case code::ctrl_u: return Action::erase;
        case code::ctrl_r: return Action::toggle_insert;
        case code::tab: return Action::tab;
        case code::ctrl_c: return Action::interrupt;
        case code::line_feed:
        case code::ctrl_t: return Action::ignore;
        default: return Action::refuse;
    }
}

}  // namespace

LineEntry::Effect LineEntry::press(Key key) {
    // One character typed at the cursor, in the current mode; false when the line is full.
    const auto enter_char = [this](char c) {
        if (!insert_ && cursor_ < text_.size()) {
            text_[cursor_++] = c;
            return true;
        }
        if (text_.size() >= max_length) return false;
        text_.insert(cursor_++, 1, c);
        return true;
    };

    const Action action = action_of(key);
    switch (action) {
        case Action::character:
            return enter_char(static_cast<char>(key.code)) ? Effect::changed : Effect::beep;
        case Action::tab: {
            // Blanks up to the next multiple of 8 characters of the entry.
            const std::size_t blanks = 8 - cursor_ % 8;
            for (std::size_t i = 0; i < blanks; ++i) {
                if (!enter_char(' ')) return i == 0 ? Effect::beep : Effect::changed;
            }
            return Effect::changed;
        }
        case Action::backspace:
            if (cursor_ > 0) text_.erase(--cursor_, 1);
            else if (!text_.empty()) text_.erase(0, 1);  // at the start: the one under it
            return Effect::changed;
        case Action::del:
            if (cursor_ < text_.size()) text_.erase(cursor_, 1);
            return Effect::changed;
        case Action::toggle_insert: insert_ = !insert_; return Effect::changed;
        case Action::interrupt: return Effect::interrupt;
        case Action::ignore: return Effect::ignored;
        case Action::refuse: return Effect::beep;
        case Action::right:
            // Right at the end of the line appends a blank; a full line has no room for it.
            if (cursor_ == text_.size() && text_.size() >= max_length) return Effect::beep;
            break;
        default: break;
    }

    // The moves and the erasing keys, which all end insert mode.
    insert_ = false;
    switch (action) {
        case Action::enter: return Effect::enter;
        case Action::left:
            if (cursor_ > 0) --cursor_;
            break;
        case Action::right:
            if (cursor_ == text_.size()) text_ += ' ';
            ++cursor_;
            break;
        case Action::home: cursor_ = 0; break;
        case Action::end: cursor_ = text_.size(); break;
        case Action::word_left:
            // Back over blanks and signs, then to the first character of the word.
            while (cursor_ > 0 && !is_word_char(text_[cursor_ - 1])) --cursor_;
            while (cursor_ > 0 && is_word_char(text_[cursor_ - 1])) --cursor_;
            break;
        case Action::word_right:
            // Past the rest of this word, then to the next one; the end when none follows.
            while (cursor_ < text_.size() && is_word_char(text_[cursor_])) ++cursor_;
            while (cursor_ < text_.size() && !is_word_char(text_[cursor_])) ++cursor_;
            break;
        case Action::delete_to_end: text_.erase(cursor_); break;
        case Action::erase:
            text_.clear();
            cursor_ = 0;
            break;
        default: break;
    }
    return Effect::changed;
}

}  // namespace x7
