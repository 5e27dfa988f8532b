// Plain lines on a real terminal, for screen readers, braille displays and terminals that
// take no cursor moves: with --plain, or TERM dumb or unset, the program writes what it
// writes to a pipe, each line once, and leaves the terminal in its own cooked mode, which
// echoes and edits the line until Enter sends it. A question of one key takes the first key of
// the line (Enter for an empty one), and the rest of the line goes with it.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;

struct Step {
    // The end of the program's output before the line is typed, its last line end with it:
    // the terminal writes a line end apart from the text before it, and the echo must not
    // be read in its place.
    std::string wait_for;
    std::string line;     // typed, then Enter
    bool answer = false;  // the answer to a question of one key
};

// A short mission: the first key, a status, radar, a course, the autopilot, a quit declined
// and another status, and the quit.
const std::vector<Step> mission = {
    {"CHANGE\r\n", "", true},  {"COMMAND? ", "st"}, {"COMMAND? ", "ra"}, {"COMMAND? ", "co"},
    {"COURSE? ", "90"},        {"COMMAND? ", "au"}, {"(S,M,H)? ", "30"}, {"COMMAND? ", "qu"},
    {"(y/n)\r\n", "no", true}, {"COMMAND? ", "st"}, {"COMMAND? ", "qu"}, {"(y/n)\r\n", "yes", true},
};

// What the game takes of a typed line: an answer is the line's first key, or Enter.
std::string keys_taken(const Step& step) {
    if (!step.answer) return step.line + "\n";
    return step.line.empty() ? "\n" : step.line.substr(0, 1);
}

std::string crlf_to_lf(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) continue;
        out += text[i];
    }
    return out;
}

struct Plain {
    const char* name;
    std::vector<std::string> before;  // the command before the program
    std::vector<std::string> after;   // and the options after it
};

void PrintTo(const Plain& plain, std::ostream* out) { *out << plain.name; }

class PlainTerminal : public ::testing::TestWithParam<Plain> {};

TEST_P(PlainTerminal, WritesThePipeTranscriptAndLeavesTheLineToTheTerminal) {
    std::vector<std::string> args = GetParam().before;
    args.insert(args.end(), {binary, "--seed", "45296.78"});
    args.insert(args.end(), GetParam().after.begin(), GetParam().after.end());
    PtyChild child(args);
    std::string keys;
    std::string program;  // what the program wrote: the output without the terminal's echo
    std::size_t read = 0;
    for (const Step& step : mission) {
        SCOPED_TRACE(step.line);
        ASSERT_TRUE(child.read_until(step.wait_for, read));
        program += child.output().substr(read);
        read = child.output().size();
        // The program waits for the line now; the terminal echoes it as it is typed.
        const std::string echo = step.line + "\r\n";
        child.send(step.line + "\n");
        keys += keys_taken(step);
        ASSERT_TRUE(child.read_until(echo, read));
        EXPECT_EQ(child.output().compare(read, echo.size(), echo), 0);
        read += echo.size();
    }
    EXPECT_TRUE(exited_cleanly(child));
    program += child.output().substr(read);
    EXPECT_EQ(child.output().find('\x1b'), std::string::npos);

    const PipedRun pipe = run_piped({binary, "--seed", "45296.78"}, keys);
    ASSERT_EQ(pipe.ending.exit_code, 0);
    EXPECT_EQ(crlf_to_lf(program), pipe.out);
    // Each line once: the entries are in the transcript, after their prompts.
    EXPECT_NE(pipe.out.find("COMMAND? st\n"), std::string::npos);
    // The declined quit's own list of commands, and no other: the Enter after "no" was not
    // taken as an empty entry at the next prompt.
    EXPECT_EQ(count_of(program, "LEGAL COMMANDS ARE:"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Streams, PlainTerminal,
                         ::testing::Values(Plain{"TERM_dumb", {"/usr/bin/env", "TERM=dumb"}, {}},
                                           Plain{"TERM_unset", {"/usr/bin/env", "-u", "TERM"}, {}},
                                           Plain{"plain", {}, {"--plain"}}),
                         [](const auto& plain) { return std::string(plain.param.name); });

// Ctrl-D ends the input of a cooked terminal. The program then ends with status 0 and leaves
// the cursor at the start of a line, so that the shell's prompt starts on its own line: also
// after what was typed and echoed before the Ctrl-D.
TEST(PlainTerminalEnd, CtrlDLeavesTheCursorOnAFreshLine) {
    struct Case {
        const char* name;
        std::vector<Step> steps;  // the last line is typed without Enter, then Ctrl-D
        std::string ending;       // how the terminal's output ends
    };
    const Case cases[] = {
        {"at COMMAND?", {{"CHANGE\r\n", "", true}, {"COMMAND? ", ""}}, "COMMAND? \r\n"},
        {"inside an entry", {{"CHANGE\r\n", "", true}, {"COMMAND? ", "st"}}, "COMMAND? st\r\n"},
        {"after the quit key",
         {{"CHANGE\r\n", "", true}, {"COMMAND? ", "qu"}, {"(y/n)\r\n", "y", true}},
         "(y/n)\r\ny\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child({binary, "--plain", "--seed", "45296.78"});
        std::size_t read = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            ASSERT_TRUE(child.read_until(c.steps[i].wait_for, read));
            read = child.output().size();
            const bool last = i + 1 == c.steps.size();
            child.send(c.steps[i].line + (last ? "" : "\n"));
            if (!last) {
                ASSERT_TRUE(child.read_until(c.steps[i].line + "\r\n", read));
            }
        }
        // A Ctrl-D after typed characters sends them; a second one ends the input.
        child.send("\x04");
        if (!c.steps.back().line.empty()) {
            ASSERT_TRUE(child.read_until(c.steps.back().line, read));
            child.send("\x04");
        }
        EXPECT_TRUE(exited_cleanly(child));
        EXPECT_TRUE(child.output().ends_with(c.ending)) << child.output().substr(read);
    }
}

}  // namespace
}  // namespace x7::test
