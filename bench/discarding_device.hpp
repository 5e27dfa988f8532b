// A screen that keeps nothing and a keyboard that has nothing: for benchmarks that measure
// the console's or the simulation's own work, not the capture of a transcript.
#pragma once

#include <cstddef>

#include "console/device.hpp"

namespace x7::bench {

class DiscardingDevice final : public Device {
public:
    std::size_t shown = 0;  // characters and line ends received

    void show_char(unsigned char) override { ++shown; }
    void line_end() override { ++shown; }
    void clear_screen() override {}
    void bell() override {}
    void set_cursor_shape(CursorShape) override {}
    KeyPoll poll_key() override { return {KeyPoll::Status::ended, {}}; }
    KeyPoll wait_key() override { return {KeyPoll::Status::ended, {}}; }
    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override { return 0; }
};

}  // namespace x7::bench
