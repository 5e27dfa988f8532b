// Every way out of the installed program, and the status it gives: the terminal is left as
// it was found (its settings, what `stty -g` prints, before equal to after, and the cursor
// shape back to the terminal's own), the game's recording replays to where it ended, and
// pipes end quietly.
#include <cctype>
#include <csignal>
#include <ostream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/program/e2e_installed.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string briefing_pause = "ORBITING OVER THE ARCTIC\r\n\r\n";  // the 3 s pause starts
const std::string prompt = "COMMAND? ";

struct TerminalExit {
    const char* name;
    std::string wait_for;    // on the screen before the way out
    std::string keys;        // typed then
    int sig;                 // then sent, unless 0
    int exit_code;           // -1 when the signal ends it
    bool shape_written;      // a line entry has set the cursor shape, so it is reset at the end
    std::string screen_end;  // the output ends with this
};

const TerminalExit terminal_exits[] = {
    {"GO AGAIN answered N", prompt, repeated("au\r,,9\r", 5) + "n\r", 0, 0, true, "n\r\n\x1b[0 q"},
    {"quit", prompt, "qu\ry", 0, 0, true, "Quit, are you sure?(y/n)\r\n\x1b[0 q"},
    {"Ctrl-C at a line entry", prompt, "st\x03", 0, 0, true, "st*Break*\r\n\x1b[0 q"},
    {"SIGTERM at a prompt", prompt, "", SIGTERM, -1, true, "\x1b[0 q"},
    {"SIGHUP at a prompt", prompt, "", SIGHUP, -1, true, "\x1b[0 q"},
    {"SIGINT at a prompt", prompt, "", SIGINT, -1, true, "\x1b[0 q"},
    {"SIGQUIT at a prompt", prompt, "", SIGQUIT, -1, true, "\x1b[0 q"},
    {"SIGABRT at a prompt", prompt, "", SIGABRT, -1, true, "\x1b[0 q"},
    {"SIGALRM at a prompt", prompt, "", SIGALRM, -1, true, "\x1b[0 q"},
    {"SIGUSR1 at a prompt", prompt, "", SIGUSR1, -1, true, "\x1b[0 q"},
    {"SIGUSR2 at a prompt", prompt, "", SIGUSR2, -1, true, "\x1b[0 q"},
    {"SIGXCPU at a prompt", prompt, "", SIGXCPU, -1, true, "\x1b[0 q"},
    {"SIGVTALRM at a prompt", prompt, "", SIGVTALRM, -1, true, "\x1b[0 q"},
    {"SIGPROF at a prompt", prompt, "", SIGPROF, -1, true, "\x1b[0 q"},
    {"SIGSEGV at a prompt", prompt, "", SIGSEGV, -1, true, "\x1b[0 q"},
    {"SIGSYS at a prompt", prompt, "", SIGSYS, -1, true, "\x1b[0 q"},
    {"SIGRTMIN at a prompt", prompt, "", SIGRTMIN, -1, true, "\x1b[0 q"},
    {"SIGRTMAX at a prompt", prompt, "", SIGRTMAX, -1, true, "\x1b[0 q"},
    {"SIGTERM in the pause", briefing_pause, "", SIGTERM, -1, false, briefing_pause},
    {"SIGHUP in the pause", briefing_pause, "", SIGHUP, -1, false, briefing_pause},
    {"SIGINT in the pause", briefing_pause, "", SIGINT, -1, false, briefing_pause},
    {"SIGQUIT in the pause", briefing_pause, "", SIGQUIT, -1, false, briefing_pause},
    {"SIGXCPU in the pause", briefing_pause, "", SIGXCPU, -1, false, briefing_pause},
};

void PrintTo(const TerminalExit& way, std::ostream* out) { *out << way.name; }

class TerminalExits : public ::testing::TestWithParam<TerminalExit> {};

// Each case a test of its own, so that the three-second pauses pass side by side.
TEST_P(TerminalExits, LeaveTheTerminalAsItWas) {
    ASSERT_FALSE(installed().prefix.empty());
    const TerminalExit& c = GetParam();
    ScratchFolder scratch;
    const std::string recording = scratch.path("game.rec");
    {
        // A sanitizer build's runtime would take SIGSEGV for a fault of its own to report;
        // the game's handler is what is tested here.
        PtyChild child({"/usr/bin/env", "ASAN_OPTIONS=handle_segv=0", installed().program, "--seed",
                        "45296.78", "--record", recording});
        ASSERT_TRUE(child.read_until("FREE TO PLAY"));
        child.send("k");
        ASSERT_TRUE(child.read_until(c.wait_for));
        EXPECT_FALSE(same_settings(child.settings(), child.initial_settings()));  // raw now
        child.send(c.keys);
        if (c.sig != 0) child.kill(c.sig);
        const Ending ending = child.wait_end();
        EXPECT_FALSE(ending.timed_out);
        EXPECT_EQ(ending.exit_code, c.exit_code);
        EXPECT_EQ(ending.signal, c.sig);
        EXPECT_TRUE(same_settings(child.settings(), child.initial_settings()));
        EXPECT_TRUE(child.output().ends_with(c.screen_end))
            << child.output().substr(child.output().size() > 200 ? child.output().size() - 200 : 0);
        EXPECT_EQ(screen_of(child).cursor_shape(), c.shape_written ? 0 : -1);
        // The recording of the game so far ends at a whole line, and replays to it.
        EXPECT_TRUE(read_file(recording).ends_with("\n"));
        const PipedRun replay = run_piped({installed().program, "--replay", recording}, "");
        EXPECT_EQ(replay.ending.exit_code, 0);
        EXPECT_EQ(replay.err, "");
        EXPECT_NE(replay.out.find("ORBITING OVER THE ARCTIC"), std::string::npos);
    }
}

std::string exit_name(const ::testing::TestParamInfo<TerminalExit>& way) {
    std::string name;
    for (const char* c = way.param.name; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Exits, TerminalExits, ::testing::ValuesIn(terminal_exits), exit_name);

// A stalled session: the terminal reads nothing, the game blocks writing to it, and then an
// administrator's SIGTERM (or a hang-up) must still end it at once, with the terminal restored.
TEST(Exits, SignalWhileTheTerminalReadsNothing) {
    ASSERT_FALSE(installed().prefix.empty());
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        PtyChild child({installed().program, "--seed", "45296.78", "--no-keep"});
        ASSERT_TRUE(child.read_until("FREE TO PLAY"));
        child.send("k");
        ASSERT_TRUE(child.read_until(prompt));
        // Each unknown command lists the legal ones: far more output than the terminal holds.
        child.send(repeated("xx\r", 1000));
        std::size_t before = child.unread();
        for (int still = 0; still < 30;) {  // unchanged for 300 ms: the game is blocked
            ::usleep(10000);
            const std::size_t now = child.unread();
            still = now == before && now > 0 ? still + 1 : 0;
            before = now;
        }
        child.kill(sig);
        const Ending ending = child.wait_end(false);
        EXPECT_FALSE(ending.timed_out);
        EXPECT_EQ(ending.signal, sig);
        EXPECT_TRUE(same_settings(child.settings(), child.initial_settings()));
    }
}

// The quiet ends on pipes: the program ends by itself, for want of input or for want of a
// reader, with status 0, no signal and nothing on standard error.
struct PipeExit {
    const char* name;
    std::string keys;
    Output output;
    Input input;
    std::string out_end;      // the transcript ends with this
    bool input_left = false;  // the program stops reading before the input ends
};

TEST(Exits, QuietOnPipes) {
    ASSERT_FALSE(installed().prefix.empty());
    const PipeExit cases[] = {
        {"quit", "\nqu\ny", Output::captured, Input::piped, "Quit, are you sure?(y/n)\n"},
        {"input exhausted at a prompt", "\nst\n", Output::captured, Input::piped, "COMMAND? "},
        {"input exhausted mid-line", "\nst", Output::captured, Input::piped, "COMMAND? "},
        {"Ctrl-C at a line entry", "\nst\x03", Output::captured, Input::piped, "st*Break*"},
        {"standard input closed", "", Output::captured, Input::closed,
         "FREE TO PLAY, SHARE AND CHANGE\n"},
        // Far more keys than a pipe holds: a program that read on after its reader went away
        // would take them all, and one killed by SIGPIPE would not end with 0.
        {"the reader of the output gone", repeated("\nst\n", 1 << 18), Output::closed, Input::piped,
         "", true},
    };
    for (const PipeExit& c : cases) {
        SCOPED_TRACE(c.name);
        const PipedRun run =
            run_piped({installed().program, "--seed", "45296.78"}, c.keys, c.output, c.input);
        EXPECT_FALSE(run.ending.timed_out);
        EXPECT_EQ(run.ending.exit_code, 0);
        EXPECT_EQ(run.ending.signal, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.ends_with(c.out_end)) << run.out;
        EXPECT_EQ(run.input_taken, !c.input_left);
    }
}

}  // namespace
}  // namespace x7::test
