// Running a program under test: on pipes, or on a pseudo-terminal of 80 by 24.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

namespace x7::test {

// How a child ended: its exit status, or the signal that ended it.
struct Ending {
    int exit_code = -1;      // -1 unless it exited
    int signal = 0;          // 0 unless a signal ended it
    bool timed_out = false;  // killed by the test after the generous limit
};

struct PipedRun {
    Ending ending;
    std::string out;
    std::string err;
    bool input_taken = false;  // the child read (or at least accepted) all of the input
};

enum class Output { captured, closed };
enum class Input { piped, closed };

// Runs the program with the input on its standard input (then end of file) and its
// standard output and error captured; Output::closed closes the reader of standard output
// before any input is given, Input::closed starts the child with no standard input at all.
PipedRun run_piped(const std::vector<std::string>& args, std::string_view input,
                   Output output = Output::captured, Input stdin_kind = Input::piped);

// Runs the program with the file at `path` itself as its standard input, as a shell's
// `< path` gives it, and its standard output and error captured.
PipedRun run_on_file(const std::vector<std::string>& args, const std::string& path);

// Settings of a terminal that matter to the program, for comparisons.
bool same_settings(const termios& a, const termios& b);

// A child on its own pseudo-terminal. As a rule the terminal is the controlling terminal of
// the child's own session. With own_session false the child stays in this session in a
// process group of its own, so that a SIGTSTP stops it (the kernel ignores the stop
// signals in a session whose leader has no parent there).
class PtyChild {
public:
    explicit PtyChild(const std::vector<std::string>& args, bool own_session = true);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // The settings of the child's terminal now, and as they were before it started.
    termios settings() const;
    const termios& initial_settings() const { return initial_; }

    // Waits until the settings satisfy `wanted`; false after the generous limit.
    bool wait_for_settings(bool (*wanted)(const termios&)) const;

    void send(std::string_view bytes);
    void kill(int sig);
    // Closes this side of the terminal, as a closed terminal window does: the child's
    // terminal hangs up. Nothing more is read from it.
    void hang_up();
    // Reads output until it contains `text` after the position `from`; false after the
    // generous limit.
    bool read_until(std::string_view text, std::size_t from = 0);
    // Reads output until `done` holds for all of it; false after the generous limit.
    bool read_until_output(const std::function<bool(const std::string&)>& done);
    // Reads output until the terminal has shown all that a pipe transcript holds: the last
    // prompt (or line) the transcript has, as many times as it has it, since the terminal
    // echoes an entry apart from its prompt. False after the generous limit.
    bool read_until_transcript(std::string_view transcript);
    // Waits for the child to stop (SIGTSTP) or end; the output read so far stays in output().
    bool wait_stopped();
    // Waits for the child to end, reading its output meanwhile unless `reading` is false: a
    // terminal that has stopped reading, whose child blocks once the terminal's buffer is full.
    Ending wait_end(bool reading = true);
    // The bytes the child has written that this side has not read yet (as far as the terminal
    // counts them: it stops counting once its buffer is full).
    std::size_t unread() const;
    const std::string& output() const { return output_; }

private:
    bool read_some(int timeout_ms);
    // Takes all the output the child has written so far, without waiting for more.
    void read_written();

    int master_ = -1;
    int slave_ = -1;  // kept open here so that the settings can be read at any time
    pid_t pid_ = -1;
    termios initial_{};
    std::string output_;
};

}  // namespace x7::test
