// The device for a Windows console (standard input and output both consoles): the ANSI
// screen's output, its text written as UTF-8 and its cursor moves, erasing and cursor shapes
// done with the console's own calls, and keys from the console's key events, as a PC keyboard
// gives them. The console's modes, code pages and cursor are saved when the device starts and
// put back on every way out.
#pragma once

#include "devices/ansi_screen.hpp"

namespace x7 {

class WindowsConsoleDevice final : public AnsiScreen {
public:
    // True when standard input and standard output are both consoles.
    static bool available();

    // Takes the standard handles: saves the console's modes, code pages and cursor, turns off
    // line input, echo and Ctrl-C's signal, and turns on UTF-8 output.
    // One device at a time: the control handler restores the settings of the latest one.
    WindowsConsoleDevice();
    // Moves to a fresh line, resets the cursor shape and restores the console.
    ~WindowsConsoleDevice() override;

    void set_cursor_shape(CursorShape shape) override;
    void flush() override;

    KeyPoll poll_key() override;
    KeyPoll wait_key() override;
    void pause(long milliseconds) override;
    void delay(long milliseconds) override;
    long hundredths_since_midnight() override;

private:
    void move_rows(int rows) override;
    void move_right(int columns) override;
    void erase_below() override;
    void home_and_clear() override;
    void show_cursor_shape(CursorShape shape) override;
    void move_cursor(int rows, int columns);  // from where it is, held within the buffer

    // Takes every event the console has, without waiting: keys are queued, a character
    // outside the PC set beeps. True when one of them was a key pressed.
    bool take_events();
    // Waits up to `milliseconds` (negative: without limit) for an event; false when the time
    // ran out or the console is gone.
    bool wait_for_event(long milliseconds);

    KeyQueue keys_;             // keys typed and not yet taken
    bool input_ended_ = false;  // the console input is gone
};

// For the pipe device when only standard output is a console (the keys come from a file):
// while it lives, the console's output code page is UTF-8, so the transcript's UTF-8 shows as
// the glyphs it stands for; the code page it had is put back at the end.
class Utf8ConsoleOutput {
public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

private:
    unsigned saved_code_page_ = 0;  // 0 when standard output is not a console
};

}  // namespace x7
