// The device for a real terminal: standard input and output both terminals, put in raw mode
// for as long as the device lives, and restored on every way out.
#pragma once

#include <csignal>

#include "devices/ansi_terminal.hpp"

namespace x7 {

// For a terminal that the game reads line by line, in its own modes (--plain, a dumb
// terminal): a hang-up ends the input there too, so that the game ends as at the end of its
// input and writes down the mission it cut off, and nothing more is shown; then the program
// ends by SIGHUP, at the latest a second later. A hang-up ignored or handled at the start
// is left so.
void end_input_at_hang_up();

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
