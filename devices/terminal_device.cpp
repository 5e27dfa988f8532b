// The terminal device: the ANSI terminal (devices/ansi_terminal) on a real terminal, put in
// raw mode for as long as the device lives.
//
// Raw mode: no canonical input, no echo, no signal keys (Ctrl-C is the key 3, Ctrl-Z the key
// 26, Ctrl-\ the key 28), no flow control (Ctrl-S, Ctrl-Q are keys), no CR/LF translation in
// either direction: a line end is written as CR LF here. The settings are saved once and put
// back on every way out: the destructor, exit(), SIGTERM, SIGHUP, SIGINT, SIGQUIT (restored,
// then the signal is raised again with its default action), a failed write, and SIGTSTP
// (restored before stopping, raw again on SIGCONT).
//
// Sequence written here: ESC [ 0 SP q, the terminal's default cursor, at exit (when a cursor
// shape was set). Everything else written and decoded is the ANSI terminal's.
#include "devices/terminal_device.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <termios.h>
#include <unistd.h>

#include "devices/posix_io.hpp"

namespace x7 {

namespace {

// What the signal handlers need; set before they are installed.
int saved_fd = -1;
termios saved_settings{};
termios raw_settings{};
volatile std::sig_atomic_t raw_wanted = 0;  // the device lives and wants raw mode
volatile std::sig_atomic_t shape_written = 0;

constexpr char cursor_reset[] = "\x1b[0 q";

void write_cursor_reset() {
    if (shape_written) {
        const ssize_t ignored = ::write(saved_fd, cursor_reset, sizeof cursor_reset - 1);
        (void)ignored;
    }
}

// Async-signal-safe: only tcsetattr and write.
void restore_settings() {
    if (saved_fd >= 0) ::tcsetattr(saved_fd, TCSANOW, &saved_settings);
}

void enter_raw() {
    if (raw_wanted) ::tcsetattr(saved_fd, TCSANOW, &raw_settings);
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

void raise_unblocked(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void on_fatal_signal(int sig) {
    restore_settings();
    write_cursor_reset();
    set_handler(sig, SIG_DFL);
    raise_unblocked(sig);
}

void on_stop_signal(int sig) {
    const int saved_errno = errno;
    restore_settings();
    write_cursor_reset();
    set_handler(sig, SIG_DFL);
    raise_unblocked(sig);  // stops here until SIGCONT
    set_handler(sig, on_stop_signal);
    enter_raw();
    errno = saved_errno;
}

void on_continue_signal(int) {
    const int saved_errno = errno;
    enter_raw();
    errno = saved_errno;
}

void restore_at_exit() {
    if (!raw_wanted) return;
    raw_wanted = 0;
    write_cursor_reset();
    restore_settings();
}

}  // namespace

TerminalDevice::TerminalDevice(int in_fd, int out_fd) : AnsiTerminal(in_fd, out_fd) {
    posix_io::ignore_broken_pipe();
    if (::tcgetattr(in_fd, &saved_settings) != 0) return;
    saved_fd = in_fd;
    raw_settings = saved_settings;
    raw_settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR |
                                                   IGNCR | ICRNL | IXON | IXOFF);
    raw_settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw_settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_settings.c_cflag |= CS8;
    raw_settings.c_cc[VMIN] = 1;
    raw_settings.c_cc[VTIME] = 0;

    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(restore_at_exit) == 0;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) set_handler(sig, on_fatal_signal);
    set_handler(SIGTSTP, on_stop_signal);
    set_handler(SIGCONT, on_continue_signal);
    raw_wanted = 1;
    enter_raw();
}

TerminalDevice::~TerminalDevice() {
    finish();
    restore_at_exit();
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT}) set_handler(sig, SIG_DFL);
}

void TerminalDevice::set_cursor_shape(CursorShape shape) {
    AnsiTerminal::set_cursor_shape(shape);
    if (cursor_shape_written()) shape_written = 1;
}

void TerminalDevice::flush() {
    if (flush_output()) return;
    restore_at_exit();  // the terminal is gone
}

}  // namespace x7
