// Which device the game is played on.
//
// The terminal device is used only when standard input and standard output are both
// terminals, and then not for --plain nor when TERM is unset, empty or "dumb": there the
// pipe device writes plain lines and the terminal keeps its own cooked mode, so that it
// edits the line and Enter sends it; a question of one key then takes the first key of the
// line, and the rest of the line goes with it. In every other case (either one a file or a
// pipe) the pipe device reads the bytes of standard input as they come and writes a plain
// transcript. Built for WebAssembly the choice is the same: the WASI device stands for the
// terminal device (the web page's terminal widget is one), and isatty asks the host's
// fd_fdstat_get, which calls a stream a terminal when it is a character device that cannot
// seek; a pipe or a file under another host gets the pipe device and its transcript. On
// Windows the console device stands for it when both are consoles, and the standard streams
// are binary, so that the pipe device reads and writes the same bytes as on POSIX.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "console/device.hpp"

namespace x7 {

class Utf8ConsoleOutput;

// Makes the standard streams carry bytes unchanged: on Windows binary mode (no CR before a
// line end, no Ctrl-Z as the end of the input). A write past the file-size limit then fails
// (EFBIG), to be reported, rather than killing the program. Called before anything is read
// or written.
void prepare_standard_streams();

// The device the game is played on, and how it ends.
struct PlayDevice {
    PlayDevice();
    PlayDevice(PlayDevice&&) noexcept;
    PlayDevice& operator=(PlayDevice&&) noexcept;
    ~PlayDevice();

    // On Windows, with the screen on a console and keys from elsewhere, the console's code
    // page set to UTF-8 for the pipe device's text; it outlives the device's last flush.
    std::unique_ptr<Utf8ConsoleOutput> utf8_output;
    std::unique_ptr<Device> device;
    bool terminal = false;  // a person at a terminal or console, with the live echo
    bool person = false;    // a person types the keys: also plain lines on a terminal
    // For a game whose keys come from elsewhere (a recording being written): waits up to
    // `milliseconds`, or until change_fd (unless negative) is readable, having written what
    // was shown; on a terminal a key pressed ends it too, and stays queued. False when
    // nobody reads the output any more. POSIX systems only: elsewhere it is empty.
    std::function<bool(int change_fd, long milliseconds)> wait_for_change;
};

PlayDevice choose_device(bool plain);

// True when a person plays at a terminal (or on Windows a console): standard input and
// output are both one, with plain lines or not. The web edition's terminal is the page's,
// which keeps its own games, so there it is false. Asks without touching the terminal.
bool person_at_terminal();

// The size of the terminal (or on Windows the console's window) that standard output is;
// both 0 when it is none.
struct TerminalSize {
    std::size_t columns = 0;
    std::size_t rows = 0;
};
TerminalSize output_size();

// Its width in columns; 0 when it is none.
inline std::size_t output_columns() { return output_size().columns; }

}  // namespace x7
