// A refused run told to the host that names a file in X7_REFUSAL_FILE: one line, what was
// refused, the recording's bad line and why, in a file made new; nothing for a run that
// plays, and a file that exists is left as it is.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// Runs the real program on pipes with bad options or recordings, then compares its exit code and
// error output with the file left for the host. Both tests go through run_telling, which sets the
// variable through env, so the test process's own environment stays unchanged. The first walks a
// table of refusals; the second covers a run that plays and paths that are already taken.
const std::string binary = X7_BINARY;
const std::string header = "x7bomber recording 1\n";

// The program run on pipes, with the refusal file at `told`.
PipedRun run_telling(const std::string& told, std::vector<std::string> args) {
    std::vector<std::string> command = {"/usr/bin/env", "X7_REFUSAL_FILE=" + told, binary};
    command.insert(command.end(), args.begin(), args.end());
    return run_piped(command, "k");
}

TEST(HostRefusal, EachRefusalIsOneLineForTheHost) {
    ScratchFolder scratch;
    write_file(scratch.path("empty-line"), header + "0 key k\n\n");
    write_file(scratch.path("cut-off"), header + "0 key k\n1 clock 452");
    write_file(scratch.path("kept"), "mine\n");
    const std::string missing = scratch.path("missing");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Compared as a prefix, since some cases leave out the end of the message.
        std::string told;
    };
    const Case cases[] = {
        {"a seed out of range",
         {"--seed", "86400"},
         "option\t\tinvalid seed '86400' (a number 0 to 86399.99, at most two decimals)\n"},
        {"a seed with a tab and a line end",
         {"--seed", "1\t2\n"},
         "option\t\tinvalid seed '1\\x092\\x0a'"},
        {"an unknown option", {"--bogus"}, "option\t\tunknown option '--bogus'\n"},
        {"an empty line",
         {"--replay", scratch.path("empty-line")},
         "recording\t3\tan empty line\n"},
        {"a cut-off line",
         {"--replay", scratch.path("cut-off")},
         "recording\t3\tthe line is cut off\n"},
        {"no recording",
         {"--replay", missing},
         "recording\t\tcannot open the recording '" + missing + "': No such file or directory\n"},
        {"a recording onto a file",
         {"--seed", "1", "--record", scratch.path("kept")},
         "run\t\t'" + scratch.path("kept") + "' exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string told = scratch.path("told");
        // An existing file is left as it is, so without this the second case would read the first
        // one's line.
        std::filesystem::remove(told);
        const PipedRun r = run_telling(told, c.args);
        EXPECT_EQ(r.ending.exit_code, 2);
        EXPECT_NE(r.err.find("x7bomber: "), std::string::npos) << "the person is told too";
        const std::string line = read_file(told);
        EXPECT_TRUE(line.starts_with(c.told)) << line;
        // Must stop here on an empty file: find would give npos and size() - 1 would wrap to the
        // same value, so the next check would pass.
        ASSERT_TRUE(line.ends_with("\n"));
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
        // Two tabs part the three fields; the seed holding a raw tab would make three if it were
        // not escaped as \x09.
        EXPECT_EQ(count_of(line, "\t"), 2u) << line;
    }
}

TEST(HostRefusal, APlayedRunTellsNothingAndAFileThatExistsStays) {
    ScratchFolder scratch;
    const std::string told = scratch.path("told");
    EXPECT_EQ(run_telling(told, {"--seed", "1"}).ending.exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(told));

    write_file(told, "the host's own\n");
    EXPECT_EQ(run_telling(told, {"--seed", "86400"}).ending.exit_code, 2);
    EXPECT_EQ(read_file(told), "the host's own\n");
    // A dangling link: opening it with plain creation would make its target, so the target's
    // absence shows the link was not followed.
    const std::string link = scratch.path("link");
    std::filesystem::create_symlink(scratch.path("nowhere"), link);
    EXPECT_EQ(run_telling(link, {"--seed", "86400"}).ending.exit_code, 2);
    EXPECT_FALSE(std::filesystem::exists(scratch.path("nowhere")));
}

}  // namespace
}  // namespace x7::test
