// The in-memory test double: scripted key bytes (read by the stream rules, like a pipe), a
// fixed clock, and a captured screen. Through it a test drives the whole game.
#pragma once

#include <string>
#include <vector>

#include "console/stream_device.hpp"

namespace x7::test {

class TestDevice final : public StreamDevice {
public:
    explicit TestDevice(std::string keys = {}, long hundredths = 0,
                        KeyArrival arrival = KeyArrival::by_byte)
        : StreamDevice(arrival), keys_(std::move(keys)), hundredths_(hundredths) {}

    // What the screen received, as raw bytes of the PC character set, line ends as '\n'.
    const std::string& transcript() const { return transcript_; }
    int bells() const { return bells_; }
    int clears() const { return clears_; }
    const std::vector<long>& pauses() const { return pauses_; }
    const std::vector<CursorShape>& cursor_shapes() const { return cursor_shapes_; }
    // Every state of the live echo, as "text|cursor".
    const std::vector<std::string>& entry_echoes() const { return entry_echoes_; }

    void add_keys(std::string_view keys) { keys_ += keys; }
    void set_clock(long hundredths) { hundredths_ = hundredths; }
    void fail_output() { output_failed_ = true; }

    void show_char(unsigned char c) override { transcript_ += static_cast<char>(c); }
    void line_end() override { transcript_ += '\n'; }
    void clear_screen() override { ++clears_; }
    void bell() override { ++bells_; }
    void set_cursor_shape(CursorShape shape) override { cursor_shapes_.push_back(shape); }
    void show_entry(std::string_view text, std::size_t cursor, int start_column) override;

    void pause(long milliseconds) override { pauses_.push_back(milliseconds); }
    void delay(long milliseconds) override { pauses_.push_back(milliseconds); }
    long hundredths_since_midnight() override { return hundredths_; }
    bool output_failed() const override { return output_failed_; }

private:
    int next_byte(bool continuation) override;

    std::string keys_;
    std::size_t next_ = 0;
    long hundredths_;
    std::string transcript_;
    int bells_ = 0;
    int clears_ = 0;
    bool output_failed_ = false;
    std::vector<long> pauses_;
    std::vector<CursorShape> cursor_shapes_;
    std::vector<std::string> entry_echoes_;
};

}  // namespace x7::test
