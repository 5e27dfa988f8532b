// The program: reads the command line, picks the device and plays the game.
//
// The terminal device is used only when standard input and standard output are both
// terminals; in every other case (either one a file or a pipe) the pipe device reads the
// bytes of standard input as they come and writes a plain transcript. Built for WebAssembly
// the choice is the same: the WASI device stands for the terminal device (the web page's
// terminal widget is one), and isatty asks the host's fd_fdstat_get, which calls a stream a
// terminal when it is a character device that cannot seek; a pipe or a file under another
// host gets the pipe device and its transcript. On Windows the console device stands for it
// when both are consoles, and the standard streams are binary, so that the pipe device reads
// and writes the same bytes as on POSIX.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "commands/game_loop.hpp"
#include "devices/forwarding_device.hpp"
#include "devices/pipe_device.hpp"
#if defined(__wasi__)
#include "devices/wasi_device.hpp"
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include "devices/windows_console_device.hpp"
#else
#include "devices/terminal_device.hpp"
#endif

namespace {

constexpr const char* usage =
    "Usage: x7bomber [--seed S]\n"
    "Fly the X7 bomber on an 80-column text screen.\n"
    "\n"
    "  --seed S    seed every mission from S (0 <= S < 86400, at most two decimals)\n"
    "              instead of the time of day; the same S and keys give the same game\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

struct CommandLine {
    enum class Action { play, help, version, refuse };
    Action action = Action::play;
    std::optional<long> seed_hundredths;
    std::string problem;  // what is wrong, when refused
};

// S: ASCII digits with an optional point and at most two decimals, 0 <= S < 86400, in
// hundredths; nullopt when malformed or out of range.
std::optional<long> parse_seed(std::string_view text) {
    constexpr long limit = 86400L * 100;
    long whole = 0;
    long hundredths = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        } else if (point) {
            if (++decimals > 2) return std::nullopt;
            hundredths += (c - '0') * (decimals == 1 ? 10 : 1);
            ++digits;
        } else {
            whole = whole * 10 + (c - '0');
            if (whole * 100 >= limit) return std::nullopt;
            ++digits;
        }
    }
    if (digits == 0) return std::nullopt;
    return whole * 100 + hundredths;
}

CommandLine read_command_line(int argc, char** argv) {
    CommandLine line;
    const auto refuse = [&line](std::string problem) {
        line.action = CommandLine::Action::refuse;
        line.problem = std::move(problem);
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            line.action = CommandLine::Action::help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::version;
            return line;
        }
        std::string_view value;
        if (arg == "--seed") {
            if (i + 1 == argc) return refuse("option '--seed' needs a value");
            value = argv[++i];
        } else if (arg.starts_with("--seed=")) {
            value = arg.substr(7);
        } else {
            return refuse("unknown option '" + std::string(arg) + "'");
        }
        line.seed_hundredths = parse_seed(value);
        if (!line.seed_hundredths) {
            return refuse("invalid seed '" + std::string(value) +
                          "' (a number 0 to 86399.99, at most two decimals)");
        }
    }
    return line;
}

// The device for a person at the keyboard, when standard input and output are both a
// terminal (or on Windows a console); nullptr otherwise.
std::unique_ptr<x7::Device> terminal_device() {
#if defined(_WIN32)
    if (x7::WindowsConsoleDevice::available()) return std::make_unique<x7::WindowsConsoleDevice>();
#else
#if defined(__wasi__)
    using TerminalDevice = x7::WasiDevice;
#else
    using TerminalDevice = x7::TerminalDevice;
#endif
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        return std::make_unique<TerminalDevice>(STDIN_FILENO, STDOUT_FILENO);
    }
#endif
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // No CR before a line end, and no Ctrl-Z as the end of the input.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::_setmode(fd, _O_BINARY);
#endif
    const CommandLine line = read_command_line(argc, argv);
    switch (line.action) {
        case CommandLine::Action::help: std::fputs(usage, stdout); return 0;
        case CommandLine::Action::version: std::puts("x7bomber " X7_VERSION); return 0;
        case CommandLine::Action::refuse:
            std::fprintf(stderr, "x7bomber: %s; try 'x7bomber --help'\n", line.problem.c_str());
            return 2;
        case CommandLine::Action::play: break;
    }

    std::unique_ptr<x7::Device> device = terminal_device();
    if (!device) device = std::make_unique<x7::PipeDevice>(STDIN_FILENO, STDOUT_FILENO);
    x7::Device* top = device.get();
    std::optional<x7::SeededClockDevice> seeded;
    if (line.seed_hundredths) top = &seeded.emplace(*top, *line.seed_hundredths);
    x7::Console console(*top);
    x7::MissionState state;
    x7::play_game(console, state);
    device.reset();  // flushes; on a terminal or console, a fresh line and the settings restored
    return 0;
}
