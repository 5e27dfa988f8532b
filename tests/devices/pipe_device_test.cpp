// The pipe device, through the probe program on pipes: keys by the stream rules, the
// transcript as UTF-8, exhausted input, pauses that take no time, and the end of its run.
// The program's quiet ends on pipes (a closed input, a reader gone) are one table in
// tests/program/exits_test.cpp.
#include "devices/pipe_device.hpp"

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "devices/forwarding_device.hpp"
#include "tests/support/child_process.hpp"

namespace x7::test {
namespace {

const std::string probe = X7_DEVICE_PROBE;
const std::string heading = "PROBE\nGLYPHS \u2190( \u2588\u263a\u2302\n";

struct TranscriptCase {
    const char* name;
    std::string input;
    std::string transcript;
};

TEST(PipeDevice, TranscriptIsTheScreenAsUtf8) {
    const TranscriptCase cases[] = {
        {"lf", "abc\nq", heading + "NAME? abc\nENTRY [abc]\nPAUSED\nKEY 113"},
        {"cr lf", "abc\r\nq", heading + "NAME? abc\nENTRY [abc]\nPAUSED\nKEY 113"},
        {"bare cr", "abc\rq", heading + "NAME? abc\nENTRY [abc]\nPAUSED\nKEY 113"},
        {"cr then lf as the key", "abc\r\r\n", heading + "NAME? abc\nENTRY [abc]\nPAUSED\nKEY 13"},
        {"glyphs of typed bytes", "\x01\xdb\x7f\n\x1b",
         heading + "NAME? \u263a\u2588\u2302\nENTRY [\u263a\u2588\u2302]\nPAUSED\nKEY 27"},
        {"arrow decoded", "ab\x1b[Dx\n\x1bOP", heading + "NAME? ax\nENTRY [ax]\nPAUSED\nKEY 0 59"},
        {"exhausted at the entry", "", heading + "NAME? "},
        {"unfinished entry writes nothing", "ab", heading + "NAME? "},
        {"exhausted at the key", "abc\n", heading + "NAME? abc\nENTRY [abc]\nPAUSED\n"},
    };
    for (const TranscriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PipedRun run = run_piped({probe}, c.input);
        EXPECT_FALSE(run.ending.timed_out);
        EXPECT_EQ(run.ending.exit_code, 0);
        EXPECT_EQ(run.out, c.transcript);
        EXPECT_EQ(run.err, "");
    }
}

TEST(PipeDevice, TheEndOfItsRunReachesItThroughTheDevicesAboveIt) {
    // The program ends the run at the top of its stack of devices: what the pipe device
    // still holds is written there, and its failure comes back up as the message.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    {
        PipeDevice pipe(in, out);
        SeededClockDevice seeded(pipe, 0);
        Device& top = seeded;
        top.show_text("COMMAND? ");
        EXPECT_EQ(top.finish(), "write error: No space left on device");
    }
    ::close(in);
    ::close(out);
}

TEST(PipeDevice, PausesTakeNoTime) {
    // A pause without a limit would wait for a key that never comes on a terminal.
    const PipedRun run = run_piped({probe, "--pause", "0"}, "abc\nq");
    EXPECT_FALSE(run.ending.timed_out);
    EXPECT_EQ(run.out, heading + "NAME? abc\nENTRY [abc]\nPAUSED\nKEY 113");
}

}  // namespace
}  // namespace x7::test
