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
//
// The options wrap that device: the clock of --seed, then the replay, then the recording
// (which so records what the game took, replayed or not). Every file is opened and checked
// before the terminal is touched.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "command_line.hpp"
#include "commands/game_loop.hpp"
#include "devices/forwarding_device.hpp"
#include "devices/pipe_device.hpp"
#include "devices/recording_device.hpp"
#include "devices/recording_file.hpp"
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

int refuse(const std::string& problem) {
    std::fprintf(stderr, "x7bomber: %s\n", problem.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // No CR before a line end, and no Ctrl-Z as the end of the input.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::_setmode(fd, _O_BINARY);
#endif
    const x7::CommandLine line = x7::read_command_line(argc, argv);
    switch (line.action) {
        case x7::CommandLine::Action::help: std::fputs(x7::usage, stdout); return 0;
        case x7::CommandLine::Action::version: std::puts("x7bomber " X7_VERSION); return 0;
        case x7::CommandLine::Action::refuse:
            return refuse(line.problem + "; try 'x7bomber --help'");
        case x7::CommandLine::Action::play: break;
    }

    x7::LoadedRecording replay;
    if (line.replay_path) {
        replay = x7::load_recording(*line.replay_path);
        if (!replay.problem.empty()) return refuse(replay.problem);
    }
    x7::CreatedRecording record;
    if (line.record_path) {
        record = x7::create_recording(*line.record_path);
        if (record.fd < 0) return refuse(record.problem);
    }

    std::unique_ptr<x7::Device> device = terminal_device();
    const bool terminal = device != nullptr;
    if (!device) device = std::make_unique<x7::PipeDevice>(STDIN_FILENO, STDOUT_FILENO);
    x7::Device* top = device.get();
    std::optional<x7::SeededClockDevice> seeded;
    if (line.seed_hundredths) top = &seeded.emplace(*top, *line.seed_hundredths);
    x7::LiveClock live;
    std::optional<x7::ReplayDevice> replaying;
    if (line.replay_path) {
        top = &replaying.emplace(*top, std::move(replay.events),
                                 x7::ReplayPace{terminal, line.speed_percent.value_or(100)}, live);
    }
    std::optional<x7::RecordingDevice> recording;
    if (line.record_path) {
        x7::GameClock& clock = replaying ? static_cast<x7::GameClock&>(*replaying) : live;
        top = &recording.emplace(*top, record.fd, clock);
    }

    x7::Console console(*top);
    x7::MissionState state;
    x7::play_game(console, state);
    device.reset();  // flushes; on a terminal or console, a fresh line and the settings restored

    // What went wrong beside the game is told once the screen is the shell's again.
    int status = 0;
    if (recording && recording->write_error() != 0) {
        std::fprintf(stderr, "x7bomber: writing the recording '%s' failed after line %zu: %s\n",
                     line.record_path->c_str(), recording->lines_written(),
                     std::strerror(recording->write_error()));
        status = 1;
    }
    if (replaying && replaying->mismatch_line()) {
        std::fprintf(stderr,
                     "x7bomber: %s:%zu: the game did not take this event, and the replay ended "
                     "there (a recording of another version, or edited)\n",
                     line.replay_path->c_str(), *replaying->mismatch_line());
    }
    if (record.fd >= 0) ::close(record.fd);
    return status;
}
