// The terminal device: the ANSI terminal (devices/ansi_terminal) on a real terminal, put in
// raw mode for as long as the device lives.
//
// Raw mode: no canonical input, no echo, no CR/LF translation in either direction (a line end
// is written as CR LF here), no flow control (Ctrl-S, Ctrl-Q are keys), and of the signal
// keys only the suspend key: Ctrl-C is the key 3 and Ctrl-\ the key 28, while Ctrl-Z (26)
// stops the program as in any other full-screen program. The settings are saved once and put
// back on every way out: the destructor, exit(), a failed write, and every signal that would
// end the program (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGXCPU, SIGALRM, SIGSEGV, the
// real-time ones, ...): restored, then the signal is raised again with its default action,
// so that the program ends as it would have (its status, a core file).
//
// Job control: a SIGTSTP (Ctrl-Z, or sent) moves the cursor to a fresh line below the live
// echo, resets the cursor shape, restores the settings and stops; on SIGCONT the terminal is
// raw again and the current line is written anew where the cursor stands (the shell may have
// cleared the screen meanwhile): the prompt, the entry and its cursor, the cursor shape.
// SIGWINCH reads the width again, and a live echo is drawn again at it. These three signals
// only write a byte into a pipe that every wait for a key watches; the work is done there.
//
// A signal that was ignored when the program started stays ignored (nohup, trap '' HUP), and
// one that already had a handler keeps it; when SIGTSTP is ignored, Ctrl-Z is the key 26.
//
// A hang-up (SIGHUP: the window closed, the connection lost) is the end of the input, so
// that the mission it cuts off is written down as one; the program still ends by SIGHUP, at
// the latest a second later (an alarm).
//
// A signal's handler never waits: its one write (the cursor reset) is non-blocking and is
// dropped when the terminal has no room, so that a stalled terminal does not keep the program
// from ending.
//
// Sequence written here: ESC [ 0 SP q, the terminal's default cursor, at exit and before a
// stop (when a cursor shape was set). Everything else written and decoded is the ANSI
// terminal's.
#include "devices/terminal_device.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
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
// Job control and resizes, for the next wait for a key: flags, and a pipe to wake it.
volatile std::sig_atomic_t stop_wanted = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t hung_up = 0;  // a SIGHUP came; the game is ending for it
constexpr unsigned hang_up_grace_s = 1;  // how long the game has to end by itself then
int wake_pipe[2] = {-1, -1};

// Every signal whose default action ends the program and that a handler can catch, but
// SIGPIPE and SIGXFSZ, which the program ignores (a failed write says what happened), and
// the real-time ones, which for_each_fatal_signal adds.
constexpr int fatal_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int deferred_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr char cursor_reset[] = "\x1b[0 q";
constexpr cc_t ctrl_z = 26;

void write_cursor_reset() {
    if (shape_written) {
        const ssize_t ignored = ::write(saved_fd, cursor_reset, sizeof cursor_reset - 1);
        (void)ignored;
    }
}

// The reset from a handler, which must never wait on a terminal that reads nothing (a
// stalled session), or the signal that ends the program would not: the terminal is
// non-blocking for this one write, and a reset that finds no room is dropped.
void write_cursor_reset_at_once() {
    if (!shape_written) return;
    const int flags = ::fcntl(saved_fd, F_GETFL);
    if (flags < 0 || ::fcntl(saved_fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
    const ssize_t ignored = ::write(saved_fd, cursor_reset, sizeof cursor_reset - 1);
    (void)ignored;
    ::fcntl(saved_fd, F_SETFL, flags);  // the file description is the shell's too
}

// Async-signal-safe: only tcsetattr and write.
void restore_settings() {
    if (saved_fd >= 0) ::tcsetattr(saved_fd, TCSANOW, &saved_settings);
}

void enter_raw() {
    if (raw_wanted) ::tcsetattr(saved_fd, TCSANOW, &raw_settings);
}

void wake_up() {
    const int saved_errno = errno;
    const ssize_t ignored = ::write(wake_pipe[1], "", 1);  // a full pipe is awake already
    (void)ignored;
    errno = saved_errno;
}

bool ignored_at_start(int sig) {
    struct sigaction now {};
    return ::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// Not at its default action: ignored (nohup), or handled by someone else (a sanitizer).
bool taken_at_start(int sig) {
    struct sigaction now {};
    return ::sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
           now.sa_handler != SIG_DFL;
}

template <typename Function>
void for_each_fatal_signal(Function function) {
    for (int sig : fatal_signals) function(sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) function(sig);
#endif
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

// A handler during which the other fatal signals wait: one restore, then the end.
void set_fatal_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for_each_fatal_signal([&action](int other) { sigaddset(&action.sa_mask, other); });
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
    write_cursor_reset_at_once();
    // The alarm after a hang-up is the hang-up's own end, come due.
    if (sig == SIGALRM && hung_up) sig = SIGHUP;
    set_handler(sig, SIG_DFL);
    raise_unblocked(sig);
}

// A hang-up ends the input: the game ends as at the end of its input, writing down the
// mission it cut off, and the destructor then ends the program by the hang-up. Should the
// game not get there within a second (a write blocked on a terminal that reads nothing, a
// wait that watches no key), the alarm ends it as the hang-up would have; so does a second
// hang-up.
void on_hang_up(int sig) {
    if (hung_up) {
        on_fatal_signal(sig);
        return;
    }
    hung_up = 1;
    ::alarm(hang_up_grace_s);
    wake_up();
}

void on_stop_signal(int) {
    stop_wanted = 1;
    wake_up();
}

void on_continue_signal(int) {
    const int saved_errno = errno;
    enter_raw();
    errno = saved_errno;
    continued = 1;
    wake_up();
}

void on_resize_signal(int) {
    resized = 1;
    wake_up();
}

// The line-by-line terminal's hang-up: the standard input and output become /dev/null, so
// that the read it cut into ends and what follows goes nowhere.
int null_fd = -1;

void end_by_hang_up() {
    set_handler(SIGHUP, SIG_DFL);
    raise_unblocked(SIGHUP);
}

void on_line_hang_up(int sig) {
    if (hung_up) {
        end_by_hang_up();
        return;
    }
    (void)sig;
    hung_up = 1;
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::alarm(hang_up_grace_s);
}

void on_line_hang_up_alarm(int) { end_by_hang_up(); }

void end_at_exit_for_hang_up() {
    if (hung_up) end_by_hang_up();
}

void restore_at_exit() {
    if (!raw_wanted) return;
    raw_wanted = 0;
    if (hung_up) {
        write_cursor_reset_at_once();
    } else {
        write_cursor_reset();
    }
    restore_settings();
}

}  // namespace

void end_input_at_hang_up() {
    if (null_fd >= 0 || taken_at_start(SIGHUP) || taken_at_start(SIGALRM)) return;
    null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0 || std::atexit(end_at_exit_for_hang_up) != 0) return;
    set_fatal_handler(SIGHUP, on_line_hang_up);
    set_handler(SIGALRM, on_line_hang_up_alarm);
}

TerminalDevice::TerminalDevice(int in_fd, int out_fd)
    : AnsiTerminal(in_fd, out_fd), out_fd_(out_fd) {
    posix_io::ignore_broken_pipe();
    if (::tcgetattr(in_fd, &saved_settings) != 0) return;
    saved_fd = in_fd;
    sigemptyset(&ignored_);
    sigemptyset(&left_alone_);
    for_each_fatal_signal([this](int sig) {
        if (taken_at_start(sig)) sigaddset(&left_alone_, sig);
    });
    for (int sig : deferred_signals) {
        if (ignored_at_start(sig)) sigaddset(&ignored_, sig);
    }
    const auto kept = [this](int sig) { return sigismember(&ignored_, sig) == 1; };

    raw_settings = saved_settings;
    raw_settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR |
                                                   IGNCR | ICRNL | IXON | IXOFF);
    raw_settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw_settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_settings.c_cflag |= CS8;
    raw_settings.c_cc[VMIN] = 1;
    raw_settings.c_cc[VTIME] = 0;
    if (!kept(SIGTSTP)) {
        // The suspend key alone makes a signal; nothing typed is flushed by it.
        raw_settings.c_lflag |= ISIG | NOFLSH;
        raw_settings.c_cc[VINTR] = _POSIX_VDISABLE;
        raw_settings.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw_settings.c_cc[VSUSP] = ctrl_z;
#ifdef VDSUSP
        raw_settings.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    }

    if (wake_pipe[0] < 0) posix_io::open_pipe(wake_pipe);
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(restore_at_exit) == 0;
    for_each_fatal_signal([this](int sig) {
        if (sigismember(&left_alone_, sig) != 1) set_fatal_handler(sig, on_fatal_signal);
    });
    // The deferred hang-up needs the alarm's handler to end the program as a hang-up.
    if (wake_pipe[0] >= 0 && sigismember(&left_alone_, SIGHUP) != 1 &&
        sigismember(&left_alone_, SIGALRM) != 1) {
        set_fatal_handler(SIGHUP, on_hang_up);
    }
    if (wake_pipe[0] >= 0) {
        set_wake_fd(wake_pipe[0]);
        if (!kept(SIGTSTP)) set_handler(SIGTSTP, on_stop_signal);
        if (!kept(SIGCONT)) set_handler(SIGCONT, on_continue_signal);
        if (!kept(SIGWINCH)) set_handler(SIGWINCH, on_resize_signal);
    }
    raw_wanted = 1;
    enter_raw();
    set_width(window_width());
}

TerminalDevice::~TerminalDevice() {
    if (hung_up) drop_output();
    finish_output();
    restore_at_exit();
    if (hung_up) {
        // The game has ended for the hang-up: now the program ends by it, as it would have.
        set_handler(SIGHUP, SIG_DFL);
        raise_unblocked(SIGHUP);
    }
    for_each_fatal_signal([this](int sig) {
        if (sigismember(&left_alone_, sig) != 1) set_handler(sig, SIG_DFL);
    });
    for (int sig : deferred_signals) {
        set_handler(sig, sigismember(&ignored_, sig) ? SIG_IGN : SIG_DFL);
    }
}

void TerminalDevice::set_cursor_shape(CursorShape shape) {
    if (hung_up) return;  // shown nowhere, so nothing to reset
    AnsiTerminal::set_cursor_shape(shape);
    if (cursor_shape_written()) shape_written = 1;
}

void TerminalDevice::flush() {
    if (hung_up) drop_output();
    if (flush_output()) return;
    restore_at_exit();  // the terminal is gone
}

int TerminalDevice::window_width() const {
    winsize size{};
    if (::ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
    return size.ws_col;
}

void TerminalDevice::wake() {
    char drained[64];
    while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
    }
    if (hung_up) {
        drop_output();
        end_input();
        return;
    }
    if (stop_wanted) {
        stop_wanted = 0;
        leave_for_stop();
        write_cursor_reset();
        restore_settings();
        set_handler(SIGTSTP, SIG_DFL);
        raise_unblocked(SIGTSTP);  // stops here until SIGCONT (at once in an orphaned group)
        set_handler(SIGTSTP, on_stop_signal);
        continued = 1;
    }
    if (continued) {
        continued = 0;
        resized = 0;
        enter_raw();
        repaint_current_line(window_width());
    }
    if (resized) {
        resized = 0;
        set_width(window_width());
    }
}

}  // namespace x7
