// --history: the log of missions of the folder of games, listed (keeping/history_format).
#include <cstddef>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__wasi__)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "keeping/game_keeping.hpp"
#include "keeping/history_format.hpp"
#include "keeping/mission_history.hpp"
#include "program/messages.hpp"
#include "program/modes.hpp"

namespace x7::mode {

namespace {

// The width of the terminal that standard output is, 0 when it is none.
std::size_t output_columns() {
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &screen)) return 0;
    return static_cast<std::size_t>(screen.srWindow.Right - screen.srWindow.Left + 1);
#elif defined(__wasi__)
    return 0;
#else
    winsize size{};
    if (!::isatty(STDOUT_FILENO) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
#endif
}

}  // namespace

int history(const CommandLine& line) {
    const StateFolder folder = games_folder(line.record_dir);
    if (folder.path.empty()) {
        say("no missions are kept here: " +
            (folder.problem.empty() ? std::string("no state folder") : folder.problem));
        return 1;
    }
    const HistoryText history = read_history(history_path(folder.path));
    if (!history.problem.empty()) {
        say(history.problem);
        return 1;
    }
    return write_out(list_history(history.text, folder.path, output_columns()).c_str());
}

}  // namespace x7::mode
