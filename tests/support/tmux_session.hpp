// A real terminal emulator for the tests: a tmux server of its own (its own socket, no
// configuration file) with one window of a given size running a command. The tests type
// into it and read its screen as a person would see it, rows of text and the cursor.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace x7::test {

class TmuxSession {
public:
    // Starts `command` (a program and its arguments, run directly) in a window of `columns`
    // by `rows`; the window keeps that size until resize().
    TmuxSession(int columns, int rows, const std::vector<std::string>& command);
    ~TmuxSession();  // the server goes, and the command with it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // Types the text as it stands, byte by byte.
    void type(std::string_view text);
    // Presses keys by tmux's names: "Enter", "C-z", "Left".
    void press(const std::string& key);
    void resize(int columns, int rows);

    // The visible rows, without their trailing blanks.
    std::vector<std::string> rows() const;
    // The cursor's column and row, from 0.
    int cursor_x() const;
    int cursor_y() const;

    // Waits until the screen holds `text`, also where it runs on from one row to the next
    // (the rows joined without their trailing blanks); false after the generous limit. It
    // polls the screen; it never sleeps for a fixed time.
    bool wait_for(std::string_view text) const;
    // Waits until the last row that is not blank ends with `text`, trailing blanks aside.
    bool wait_for_row_end(std::string_view text) const;

private:
    std::string tmux(std::vector<std::string> args) const;  // one tmux command; its output

    std::string socket_;
    bool started_ = false;
};

// Asks `done` every 10 ms until it holds; false after the generous limit.
bool poll_until(const std::function<bool()>& done);

// Where the tmux program is; empty when it is not installed.
const std::string& tmux_program();

}  // namespace x7::test
