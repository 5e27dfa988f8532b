#include "console/console.hpp"

#include <algorithm>

#include "console/key.hpp"
#include "console/line_entry.hpp"
#include "console/number_format.hpp"
#include "console/number_parse.hpp"

namespace x7 {

namespace {
constexpr unsigned char line_end_code = code::enter;  // a line end in a text, as Enter types it
// A PC clock tick: 1193180 / 65536 ticks a second.
constexpr double milliseconds_per_tick = 1000.0 * 65536.0 / 1193180.0;
}  // namespace

void Console::write_line_end() {
    device_.line_end();
    column_ = 1;
}

// Character by character: 13 is a line end; any other character first writes the deferred
// line end when the line is full, then takes one column. The device gets whole runs that
// stay on one line.
void Console::write_raw(std::string_view text) {
    while (!text.empty()) {
        if (static_cast<unsigned char>(text[0]) == line_end_code) {
            write_line_end();
            text.remove_prefix(1);
            continue;
        }
        if (column_ > line_width) write_line_end();  // the deferred wrap
        const std::size_t room = static_cast<std::size_t>(line_width + 1 - column_);
        const std::size_t run = std::min(text.find(static_cast<char>(line_end_code)), room);
        const std::string_view piece = text.substr(0, run);
        device_.show_text(piece);
        column_ += static_cast<int>(piece.size());
        text.remove_prefix(piece.size());
    }
}

void Console::fit(std::size_t length) {
    if (length > 0 && column_ > 1 && static_cast<std::size_t>(column_ - 1) + length > line_width) {
        write_line_end();
    }
}

void Console::print_text(std::string_view text, bool line_end) {
    fit(text.size());
    write_raw(text);
    if (line_end) write_line_end();
}

void Console::print_number(float x) {
    const std::string item = format_number(x);
    fit(item.size());
    write_raw(item);
}

void Console::tab_to(int n) {
    if (n < 0) n = 0;
    if (n > line_width) n %= line_width;
    const int target = n == 0 ? 1 : n;
    if (column_ > target) write_line_end();
    if (column_ < target) write_raw(std::string(static_cast<std::size_t>(target - column_), ' '));
}

void Console::clear_screen() {
    device_.clear_screen();
    column_ = 1;
}

void Console::bell() { device_.bell(); }

std::optional<std::string> Console::poll_key() {
    const std::optional<KeyPoll> poll = take_key(KeyCall::poll);
    if (!poll) return std::nullopt;
    if (poll->status == KeyPoll::Status::none) return std::string();
    return key_text(poll->key);
}

std::optional<std::string> Console::wait_key() {
    const std::optional<Key> key = next_key();
    if (!key) return std::nullopt;
    return key_text(*key);
}

std::optional<std::string> Console::wait_answer_key() {
    const std::optional<Key> key = next_key(KeyCall::answer);
    if (!key) return std::nullopt;
    return key_text(*key);
}

void Console::pause_seconds(int n) {
    // 18 ticks a second and a fifth of a tick more, rounded: 55 ticks for three seconds.
    // n = 0 waits for a key without a limit.
    const long ticks = 18L * n + (n + 2) / 5;
    device_.flush();
    device_.pause(n <= 0 ? -1 : static_cast<long>(ticks * milliseconds_per_tick + 0.5));
}

void Console::pause_briefly(long milliseconds) {
    device_.flush();
    device_.delay(milliseconds);
}

float Console::seconds_since_midnight() {
    const long hundredths = device_.hundredths_since_midnight();
    return static_cast<float>(static_cast<long double>(hundredths) / 100);
}

// Flushes, then asks the device (for a wait of at most `within_ms`, when that is 0 or more,
// which may find no key); nullopt, and halted from then on, once the output has failed or
// the input has ended.
std::optional<KeyPoll> Console::take_key(KeyCall call, long within_ms) {
    if (halted_) return std::nullopt;
    if (device_.output_failed()) {
        halted_ = cut_off_ = true;
        return std::nullopt;
    }
    device_.flush();
    const bool timed = within_ms >= 0;
    const KeyPoll poll = timed ? device_.wait_key_for(within_ms) : call_for_key(device_, call);
    if (poll.status == KeyPoll::Status::ended ||
        (call != KeyCall::poll && !timed && poll.status != KeyPoll::Status::key)) {
        halted_ = cut_off_ = true;
        return std::nullopt;
    }
    return poll;
}

std::optional<Key> Console::next_key(KeyCall call) {
    const std::optional<KeyPoll> poll = take_key(call);
    if (!poll) return std::nullopt;
    return poll->key;
}

std::optional<std::string> Console::read_entry(LineEntry& entry, long wait_ms, bool* waited) {
    const int start_column = column_;
    CursorShape shape = entry.insert_mode() ? CursorShape::block : CursorShape::underline;
    device_.set_cursor_shape(shape);
    device_.show_entry(entry.text(), entry.cursor(), start_column);
    // The entry is over, or left for a while: its echo goes, and the cursor is the overwrite
    // one again.
    const auto finish = [&] {
        device_.end_entry();
        if (shape != CursorShape::underline) device_.set_cursor_shape(CursorShape::underline);
    };
    for (;;) {
        std::optional<Key> key;
        if (wait_ms < 0) {
            key = next_key();
        } else if (const std::optional<KeyPoll> poll = take_key(KeyCall::wait, wait_ms)) {
            if (poll->status != KeyPoll::Status::key) {
                finish();
                *waited = true;
                return std::nullopt;
            }
            key = poll->key;
        }
        if (!key) {
            finish();  // an unfinished entry writes nothing
            return std::nullopt;
        }
        switch (entry.press(*key)) {
            case LineEntry::Effect::beep: device_.bell(); break;
            case LineEntry::Effect::ignored: break;
            case LineEntry::Effect::changed: {
                const CursorShape wanted =
                    entry.insert_mode() ? CursorShape::block : CursorShape::underline;
                if (wanted != shape) {
                    shape = wanted;
                    device_.set_cursor_shape(shape);
                }
                device_.show_entry(entry.text(), entry.cursor(), start_column);
                break;
            }
            case LineEntry::Effect::enter:
                finish();
                write_raw(entry.text());
                return entry.text();
            case LineEntry::Effect::interrupt:
                // "*Break*" follows the entry as it stands, and the program is over.
                finish();
                write_raw(entry.text());
                write_raw("*Break*");
                device_.flush();
                halted_ = true;
                return std::nullopt;
        }
    }
}

Console::HeldEntry Console::read_held_entry(LineEntry& entry, long milliseconds) {
    if (halted_) return {};
    bool waited = false;
    std::optional<std::string> text = read_entry(entry, milliseconds, &waited);
    if (waited) return {HeldEntry::End::waiting, {}};
    if (!text) return {};
    entry = LineEntry();
    write_line_end();
    return {HeldEntry::End::entered, std::move(*text)};
}

template <typename Rule>
auto Console::prompt_with(std::string_view prompt, Rule field_rule)
    -> std::optional<typename decltype(field_rule(std::string_view()))::value_type> {
    // A console that must end asks nothing more.
    if (halted_) return std::nullopt;
    for (;;) {
        write_raw(prompt);
        write_raw("? ");
        LineEntry typed;
        const std::optional<std::string> entry = read_entry(typed);
        if (!entry) return std::nullopt;
        write_line_end();
        if (auto field = field_rule(*entry)) return field;
        write_line_end();
        write_raw("Redo from start");
        write_line_end();
    }
}

std::optional<std::string> Console::prompt_line(std::string_view prompt) {
    return prompt_with(prompt, text_field);
}

std::optional<float> Console::prompt_number(std::string_view prompt) {
    return prompt_with(prompt, number_field);
}

}  // namespace x7
