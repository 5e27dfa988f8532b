// A small program that drives a Console on the device main would pick, for the device tests
// (and, built for Windows, for .ci/windows on wine's console):
// a title and a line of glyphs, one line entry echoed back, a pause, one key, and the end.
//   device_probe [--pause N] [--indent N]
// --pause N pauses N seconds (0: until a key); --indent N writes N dots before the prompt.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "console/console.hpp"
#include "devices/device_choice.hpp"
#include "devices/pipe_device.hpp"
#if defined(_WIN32)
#include "devices/windows_console_device.hpp"
#else
#include "devices/terminal_device.hpp"
#endif

namespace {

void play(x7::Console& console, int pause, int indent) {
    console.clear_screen();
    console.print_line("PROBE");
    console.print_line(std::string("GLYPHS \x1b(", 9) + std::string(1, '\0') + "\xdb\x01\x7f");
    console.print_text(std::string(static_cast<std::size_t>(indent), '.'));
    const std::optional<std::string> entry = console.prompt_line("NAME");
    if (!entry) return;
    console.print_line("ENTRY [" + *entry + "]");
    console.pause_seconds(pause);
    console.print_line("PAUSED");
    const std::optional<std::string> key = console.wait_key();
    if (!key) return;
    std::string codes = "KEY";
    for (char c : *key) codes += " " + std::to_string(static_cast<unsigned char>(c));
    console.print_text(codes);  // no line end: the terminal's last act starts a fresh line
}

}  // namespace

int main(int argc, char** argv) {
    int pause = 3;
    int indent = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--pause" && i + 1 < argc) {
            pause = std::atoi(argv[++i]);
        } else if (arg == "--indent" && i + 1 < argc) {
            indent = std::atoi(argv[++i]);
        } else {
            return 2;
        }
    }
    x7::prepare_standard_streams();
    std::unique_ptr<x7::Device> device;
#if defined(_WIN32)
    if (x7::WindowsConsoleDevice::available())
        device = std::make_unique<x7::WindowsConsoleDevice>();
#else
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        device = std::make_unique<x7::TerminalDevice>(STDIN_FILENO, STDOUT_FILENO);
    }
#endif
    if (!device) device = std::make_unique<x7::PipeDevice>(STDIN_FILENO, STDOUT_FILENO);
    x7::Console console(*device);
    play(console, pause, indent);
    return 0;
}
