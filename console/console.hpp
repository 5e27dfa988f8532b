// The console: the 80-column screen's accounting (print column, line fit, deferred wrap,
// number format), the keyboard, prompts and line entry, the random generator and the clock.
// It holds no I/O of its own: it drives a Device, so the game runs the same on a terminal,
// on pipes and in tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/device.hpp"
#include "console/line_entry.hpp"
#include "console/random.hpp"

namespace x7 {

class Console {
public:
    static constexpr int line_width = 80;

    explicit Console(Device& device) : device_(device) {}

    // --- output --------------------------------------------------------------------------
    // Writes the text under the line fit rule; line_end adds a line end. A byte 13 in the
    // text is a line end; every other byte is one character of one column.
    void print_text(std::string_view text, bool line_end = false);
    void print_line(std::string_view text) { print_text(text, true); }
    // Writes x in the number format, then one blank, under the line fit rule.
    void print_number(float x);
    // Moves to column n with blanks, ending the line first when already past it.
    void tab_to(int n);
    void clear_screen();
    void bell();
    // Column where the next character goes, 1 to 81 (81: the line is full).
    int print_column() const { return column_; }

    // --- keys ------------------------------------------------------------------------------
    // A key's text ("" when none is waiting) without waiting or echo; nullopt once the
    // program must end (input exhausted, output gone, or a Ctrl-C at a line entry).
    std::optional<std::string> poll_key();
    // Waits for a key; nullopt once the program must end.
    std::optional<std::string> wait_key();
    // Waits for the key that answers a question of one key (the key after the title, the
    // quit question): where keys come a line at a time, the line's first key.
    std::optional<std::string> wait_answer_key();
    // n seconds (in ticks of 1/18.2 s), ended early by a key pressed meanwhile.
    void pause_seconds(int n);
    // A fixed pause that no key ends.
    void pause_briefly(long milliseconds);

    // --- prompts ---------------------------------------------------------------------------
    // The prompt with "? ", one line entry, and the field rule; a refused entry is answered
    // with "Redo from start" and asked again. nullopt once the program must end.
    std::optional<std::string> prompt_line(std::string_view prompt);
    std::optional<float> prompt_number(std::string_view prompt);

    // A line entry where the cursor stands, for a screen that is drawn again while it waits:
    // keys edit `entry`, which may hold what was typed before (its echo is shown again
    // first), until Enter writes the entry and a line end; or until `milliseconds` (0 and up;
    // without limit when negative) pass without a key, when the echo is taken back, nothing is
    // written, and the entry stays in `entry` as typed for the next call. No field rule
    // applies.
    struct HeldEntry {
        enum class End { entered, waiting, ended };
        End end = End::ended;  // ended: the program must end
        std::string text;      // the entry, when entered
    };
    HeldEntry read_held_entry(LineEntry& entry, long milliseconds);

    // True once the program must end; every later wait for a key returns nullopt at once.
    bool halted() const { return halted_; }
    // True when it ended so because its input ended or its output failed (a closed window,
    // a lost connection), not by a Ctrl-C: the game was cut off where it stood.
    bool cut_off() const { return cut_off_; }

    // --- numbers ---------------------------------------------------------------------------
    float random_unit() { return generator_.random_unit(); }
    void seed_random(float seed) { generator_.seed_random(seed); }
    RandomGenerator& generator() { return generator_; }
    // The device's time of day in seconds with hundredths, as a single.
    float seconds_since_midnight();

private:
    void write_line_end();
    void write_raw(std::string_view text);  // character by character, no fit rule
    void fit(std::size_t length);
    std::optional<Key> next_key(KeyCall call = KeyCall::wait);  // nullopt once it must end
    std::optional<KeyPoll> take_key(KeyCall call, long within_ms = -1);
    // The entry, edited from `entry` as it stands; with `wait_ms` of 0 and up, nullopt with
    // `waited` set when that long passes without a key.
    std::optional<std::string> read_entry(LineEntry& entry, long wait_ms = -1,
                                          bool* waited = nullptr);
    template <typename Rule>
    auto prompt_with(std::string_view prompt, Rule field_rule)
        -> std::optional<typename decltype(field_rule(std::string_view()))::value_type>;

    Device& device_;
    RandomGenerator generator_;
    int column_ = 1;
    bool halted_ = false;
    bool cut_off_ = false;
};

}  // namespace x7
