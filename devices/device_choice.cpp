#include "devices/device_choice.hpp"

#include <cstdlib>
#include <string_view>

#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
#elif !defined(__wasi__)
#include <sys/ioctl.h>
#endif

#include "devices/pipe_device.hpp"
#include "devices/posix_io.hpp"
#if defined(__wasi__)
#include "devices/wasi_device.hpp"
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include "devices/windows_console_device.hpp"
#else
#include "devices/terminal_device.hpp"
#endif

namespace x7 {

#if !defined(_WIN32)
// Nothing to own: the class exists only on Windows.
class Utf8ConsoleOutput {};
#endif

namespace {

PlayDevice play_device(std::unique_ptr<Device> device, bool terminal) {
    PlayDevice play;
    play.device = std::move(device);
    play.terminal = terminal;
    play.person = terminal;
    return play;
}

#if !defined(_WIN32) && !defined(__wasi__)
// TERM unset, empty or "dumb": a terminal that cannot take the cursor moves of the live echo.
bool dumb_terminal() {
    const char* term = std::getenv("TERM");
    return term == nullptr || *term == '\0' || std::string_view(term) == "dumb";
}
#endif

// The device for a person at the keyboard, when standard input and output are both a
// terminal (or on Windows a console) and plain lines are not wanted; no device otherwise.
PlayDevice terminal_device(bool plain) {
    if (plain) return {};
#if defined(_WIN32)
    if (WindowsConsoleDevice::available()) {
        return play_device(std::make_unique<WindowsConsoleDevice>(), true);
    }
#else
#if defined(__wasi__)
    using TerminalDevice = WasiDevice;
#else
    if (dumb_terminal()) return {};
#endif
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        auto terminal = std::make_unique<TerminalDevice>(STDIN_FILENO, STDOUT_FILENO);
#if !defined(__wasi__)
        // The wait is a pause of the terminal's, which the file's changes also end.
        TerminalDevice* waiting = terminal.get();
        PlayDevice play = play_device(std::move(terminal), true);
        play.wait_for_change = [waiting](int change_fd, long milliseconds) {
            waiting->pause_until_ready(milliseconds, change_fd);
            return true;
        };
        return play;
#else
        return play_device(std::move(terminal), true);
#endif
    }
#endif
    return {};
}

}  // namespace

PlayDevice::PlayDevice() = default;
PlayDevice::PlayDevice(PlayDevice&&) noexcept = default;
PlayDevice& PlayDevice::operator=(PlayDevice&&) noexcept = default;
PlayDevice::~PlayDevice() {
    device.reset();  // before the console's code page comes back
}

void prepare_standard_streams() {
#if defined(_WIN32)
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::_setmode(fd, _O_BINARY);
#endif
    posix_io::ignore_file_size_limit();
}

bool person_at_terminal() {
#if defined(__wasi__)
    return false;
#elif defined(_WIN32)
    return WindowsConsoleDevice::available();
#else
    return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
#endif
}

TerminalSize output_size() {
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &screen)) return {};
    return {static_cast<std::size_t>(screen.srWindow.Right - screen.srWindow.Left + 1),
            static_cast<std::size_t>(screen.srWindow.Bottom - screen.srWindow.Top + 1)};
#elif defined(__wasi__)
    return {};
#else
    winsize size{};
    if (!::isatty(STDOUT_FILENO) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 ||
        size.ws_col == 0 || size.ws_row == 0) {
        return {};
    }
    return {size.ws_col, size.ws_row};
#endif
}

PlayDevice choose_device(bool plain) {
    PlayDevice play = terminal_device(plain);
    if (play.device) return play;
#if defined(_WIN32)
    std::unique_ptr<Utf8ConsoleOutput> utf8_output = std::make_unique<Utf8ConsoleOutput>();
#endif
    const bool cooked = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    auto pipe = std::make_unique<PipeDevice>(STDIN_FILENO, STDOUT_FILENO,
                                             cooked ? KeyArrival::by_line : KeyArrival::by_byte);
#if !defined(_WIN32) && !defined(__wasi__)
    if (cooked) end_input_at_hang_up();
    // What was shown is written first; then a wait that the file's changes end, and the
    // output's reader going away.
    PipeDevice* waiting = pipe.get();
    play = play_device(std::move(pipe), false);
    play.wait_for_change = [waiting](int change_fd, long milliseconds) {
        waiting->write_pending();
        return !posix_io::wait_for_change_or_hangup(change_fd, STDOUT_FILENO, milliseconds);
    };
#else
    play = play_device(std::move(pipe), false);
#endif
    play.person = cooked;
#if defined(_WIN32)
    play.utf8_output = std::move(utf8_output);
#endif
    return play;
}

}  // namespace x7
