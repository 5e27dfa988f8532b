// A device that passes every call to the device it wraps: the base of the wrappers that
// change one thing about a device (its clock, or where its keys come from) and leave the
// rest as it is.
#pragma once

#include "console/device.hpp"

namespace x7 {

class ForwardingDevice : public Device {
public:
    explicit ForwardingDevice(Device& inner) : inner_(inner) {}

    void show_char(unsigned char c) override { inner_.show_char(c); }
    void show_text(std::string_view text) override { inner_.show_text(text); }
    void line_end() override { inner_.line_end(); }
    void clear_screen() override { inner_.clear_screen(); }
    void bell() override { inner_.bell(); }
    void set_cursor_shape(CursorShape shape) override { inner_.set_cursor_shape(shape); }
    void flush() override { inner_.flush(); }
    void show_entry(std::string_view text, std::size_t cursor, int start_column) override {
        inner_.show_entry(text, cursor, start_column);
    }
    void end_entry() override { inner_.end_entry(); }
    KeyPoll poll_key() override { return inner_.poll_key(); }
    KeyPoll wait_key() override { return inner_.wait_key(); }
    KeyPoll wait_answer_key() override { return inner_.wait_answer_key(); }
    void pause(long milliseconds) override { inner_.pause(milliseconds); }
    void delay(long milliseconds) override { inner_.delay(milliseconds); }
    long hundredths_since_midnight() override { return inner_.hundredths_since_midnight(); }
    bool output_failed() const override { return inner_.output_failed(); }
    std::string finish() override { return inner_.finish(); }

protected:
    Device& inner_;
};

// The clock of `--seed`: every reading is the same time of day.
class SeededClockDevice final : public ForwardingDevice {
public:
    SeededClockDevice(Device& inner, long hundredths)
        : ForwardingDevice(inner), seed_(hundredths) {}

    long hundredths_since_midnight() override { return seed_; }

private:
    long seed_;  // hundredths of a second since midnight
};

}  // namespace x7
