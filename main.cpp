// The program: reads the command line, picks the device and plays the game.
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
//
// The options wrap that device: the clock of --seed, then the replay, then the recording
// (which so records what the game took, replayed or not). Every file is opened and checked
// before the terminal is touched.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The device the game is played on, and how it ends: its last output, then a message when
// a stream failed.
struct PlayDevice {
    std::unique_ptr<x7::Device> device;
    std::function<std::string()> finish;
};

template <typename Concrete>
PlayDevice play_device(std::unique_ptr<Concrete> device) {
    Concrete* concrete = device.get();
    return {std::move(device), [concrete] { return concrete->finish_streams(); }};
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
    if (x7::WindowsConsoleDevice::available()) {
        return play_device(std::make_unique<x7::WindowsConsoleDevice>());
    }
#else
#if defined(__wasi__)
    using TerminalDevice = x7::WasiDevice;
#else
    using TerminalDevice = x7::TerminalDevice;
    if (dumb_terminal()) return {};
#endif
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        return play_device(std::make_unique<TerminalDevice>(STDIN_FILENO, STDOUT_FILENO));
    }
#endif
    return {};
}

// A message on standard error, the user's text in it escaped.
void say(const std::string& message) {
    std::fprintf(stderr, "x7bomber: %s\n", x7::shown(message).c_str());
}

int refuse(const std::string& problem) {
    say(problem);
    return 2;
}

// Standard output for --help and --version; a failed write is reported and gives status 1.
int write_out(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    say(std::string("write error: ") + std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // No CR before a line end, and no Ctrl-Z as the end of the input.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::_setmode(fd, _O_BINARY);
#endif
    const x7::CommandLine line = x7::read_command_line(argc, argv);
    switch (line.action) {
        case x7::CommandLine::Action::help: return write_out(x7::usage);
        case x7::CommandLine::Action::version: return write_out("x7bomber " X7_VERSION "\n");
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

#if defined(_WIN32)
    std::optional<x7::Utf8ConsoleOutput> utf8_output;  // outlives the device's last flush
#endif
    PlayDevice play = terminal_device(line.plain);
    const bool terminal = play.device != nullptr;
    if (!terminal) {
#if defined(_WIN32)
        utf8_output.emplace();
#endif
        const bool cooked = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
        play = play_device(std::make_unique<x7::PipeDevice>(
            STDIN_FILENO, STDOUT_FILENO,
            cooked ? x7::KeyArrival::by_line : x7::KeyArrival::by_byte));
    }
    x7::Device* top = play.device.get();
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
    const std::string streams = play.finish();  // on a terminal, a fresh line
    play.device.reset();                        // on a terminal or console, the settings restored

    // What went wrong is told once the screen is the shell's again.
    int status = 0;
    if (!streams.empty()) {
        say(streams);
        status = 1;
    }
    if (recording && recording->write_error() != 0) {
        say("writing the recording '" + *line.record_path + "' failed after line " +
            std::to_string(recording->lines_written()) + ": " +
            std::strerror(recording->write_error()));
        status = 1;
    }
    if (replaying && replaying->mismatch_line()) {
        say(*line.replay_path + ":" + std::to_string(*replaying->mismatch_line()) +
            ": the game did not take this event, and the replay ended there (a recording of "
            "another version, or edited)");
    }
    if (record.fd >= 0) ::close(record.fd);
    return status;
}
