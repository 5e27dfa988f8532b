// The device for a real terminal: standard input and output both terminals, put in raw mode
// for as long as the device lives, and restored on every way out.
#pragma once

#include <csignal>

#include "devices/ansi_terminal.hpp"

namespace x7 {

class TerminalDevice final : public AnsiTerminal {
public:
    // Saves the settings of the terminal on in_fd and switches it to raw mode. One device
    // at a time: the signal handlers restore the settings of the latest one.
    TerminalDevice(int in_fd, int out_fd);
    // Moves to a fresh line, resets the cursor shape and restores the settings.
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    void set_cursor_shape(CursorShape shape) override;
    void flush() override;

private:
    // A stop, a continue or a resize that a signal announced.
    void wake() override;
    int window_width() const;  // 0 when the terminal does not say

    int out_fd_;
    sigset_t ignored_;     // the job-control signals that were ignored at the start
    sigset_t left_alone_;  // the fatal signals not at their default action at the start
};

}  // namespace x7
