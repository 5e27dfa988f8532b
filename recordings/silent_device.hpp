// A device with no screen and no keys: it shows nothing, its input has ended, and its
// pauses take no time. Under a replay it plays a recorded game through without a person.
#pragma once

#include "console/device.hpp"

namespace x7 {

class SilentDevice final : public Device {
public:
    void show_char(unsigned char) override {}
    void show_text(std::string_view) override {}
    void line_end() override {}
    void clear_screen() override {}
    void bell() override {}
    void set_cursor_shape(CursorShape) override {}
    KeyPoll poll_key() override { return KeyPoll{KeyPoll::Status::ended, {}}; }
    KeyPoll wait_key() override { return KeyPoll{KeyPoll::Status::ended, {}}; }
    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override { return 0; }
};

}  // namespace x7
