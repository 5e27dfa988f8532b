// What the console needs from the thing that shows it: characters, line ends, a bell, the
// cursor shape, keys with or without waiting, pauses and the time of day. The devices in
// devices/ implement it, and the in-memory test device of tests/support/.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace x7 {

// The clock's day: a time of day is 0 up to this many hundredths of a second.
inline constexpr long hundredths_per_day = 8'640'000;

enum class CursorShape { underline, block };

struct KeyPoll {
    enum class Status { key, none, ended };
    Status status = Status::none;
    Key key;
};

// Keys a device has read and the game has not yet taken, oldest first.
class KeyQueue {
public:
    void push(Key key) { keys_.push_back(key); }
    bool empty() const { return keys_.empty(); }
    // The most keys a device decodes ahead of the game (far more than anyone types ahead): a
    // flood of input beyond them waits with the terminal or console, whose full buffer then
    // holds its sender back, and memory stays as it is.
    static constexpr std::size_t most_ahead = 4096;
    bool full() const { return keys_.size() >= most_ahead; }
    // The oldest key; with none left, `ended` once the input has ended, else `none`.
    KeyPoll take(bool input_ended) {
        if (keys_.empty())
            return KeyPoll{input_ended ? KeyPoll::Status::ended : KeyPoll::Status::none, {}};
        const Key key = keys_.front();
        keys_.pop_front();
        return KeyPoll{KeyPoll::Status::key, key};
    }

private:
    std::deque<Key> keys_;
};

class Device {
public:
    virtual ~Device() = default;

    // Output. The console has already decided where every character goes; a device only
    // shows what it is given. show_char receives a byte of the PC character set (never 13).
    virtual void show_char(unsigned char c) = 0;
    // Characters that all fit on the current line, none of them 13: the same as show_char
    // of each in turn, which is what it does unless a device has a faster way.
    virtual void show_text(std::string_view text) {
        for (char c : text) show_char(static_cast<unsigned char>(c));
    }
    virtual void line_end() = 0;
    virtual void clear_screen() = 0;
    virtual void bell() = 0;
    virtual void set_cursor_shape(CursorShape shape) = 0;
    virtual void flush() {}

    // The live echo of a line entry while it is edited. `start_column` (1 to 81) is the
    // print column where the entry begins. When the entry ends, end_entry takes the echo
    // away again and the console writes the final text through show_char, so that every
    // device shows the same characters.
    virtual void show_entry(std::string_view text, std::size_t cursor, int start_column) {
        (void)text, (void)cursor, (void)start_column;
    }
    virtual void end_entry() {}

    // Input. poll_key never waits; wait_key blocks (in the kernel, never spinning) until a
    // key comes or the input ends.
    virtual KeyPoll poll_key() = 0;
    virtual KeyPoll wait_key() = 0;
    // The key that answers a question of one key. Where keys come a whole line at a time (a
    // terminal in its own cooked mode sends the line at Enter), that is the line's first key,
    // or Enter for an empty line, and the rest of the line goes with it, so that the Enter
    // which sent the answer is not taken as the next entry. Every other device waits for a
    // key.
    virtual KeyPoll wait_answer_key() { return wait_key(); }
    // Waits up to `milliseconds` for a key (in the kernel, never spinning): none when none
    // came in that time. A key already waiting is taken at once.
    virtual KeyPoll wait_key_for(long milliseconds) {
        const KeyPoll ready = poll_key();
        if (ready.status != KeyPoll::Status::none) return ready;
        pause(milliseconds);
        return poll_key();
    }

    // Waits up to `milliseconds` (without limit when negative), or until a key is pressed
    // after the pause began; that key stays queued. Keys already waiting do not end it.
    // Devices without a person at them return at once.
    virtual void pause(long milliseconds) = 0;
    // A fixed short delay that keys do not end.
    virtual void delay(long milliseconds) = 0;

    // Wall-clock time of day, in hundredths of a second since midnight: 0 up to
    // hundredths_per_day.
    virtual long hundredths_since_midnight() = 0;

    // True once showing output has failed (the reader went away); the game then ends at its
    // next wait for a key.
    virtual bool output_failed() const { return false; }

    // The end of the device's run, called once when the game is over: its last output (on a
    // terminal a fresh line, so that the shell's prompt starts in column 1), then what
    // failed on its streams, as a line for standard error, or nothing. A device that wraps
    // another passes it on.
    virtual std::string finish() { return {}; }
};

// Which of a device's key calls: poll_key, wait_key or wait_answer_key.
enum class KeyCall { poll, wait, answer };

// The key call `call` names, made of `device`.
inline KeyPoll call_for_key(Device& device, KeyCall call) {
    switch (call) {
        case KeyCall::poll: return device.poll_key();
        case KeyCall::wait: return device.wait_key();
        case KeyCall::answer: return device.wait_answer_key();
    }
    return device.wait_key();
}

}  // namespace x7
