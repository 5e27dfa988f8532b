// The command line of the program: --help, --version, their short forms, --seed, and
// everything refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// Runs the built binary once for each list of arguments and judges it by exit code, standard
// output and standard error. The tests are mostly tables: a loop hands each row to run(), which
// starts a new process, so no state passes from one row or test to the next. An accepted command
// line must end with 0, a refused one with 2, an empty standard output and a message quoting the
// argument at fault. Where a whole game is played, its output is compared with that of a reference
// run given the same keys.
const std::string binary = X7_BINARY;

// Takes the arguments by value because it puts the program's path in front of them; the caller's
// table row stays as it was for the trace messages.
PipedRun run(std::vector<std::string> args, std::string_view input = "") {
    args.insert(args.begin(), binary);
    return run_piped(args, input);
}

TEST(CommandLine, HelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        bool help;  // else the version
    };
    // The first of the two options decides, and what follows it is not judged: "--version --seed
    // abc" prints the version although abc is refused as a seed elsewhere. What comes before still
    // counts, so "--bogus --help" stands in the table of refusals instead.
    const Case cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--version"}, false},
        {{"-V"}, false},
        {{"--help", "--bogus"}, true},
        {{"-h", "--bogus"}, true},
        {{"--help", "--version"}, true},
        {{"--version", "--help"}, false},
        {{"-V", "-h"}, false},
        {{"--seed", "12", "--version"}, false},
        {{"--version", "--seed", "abc"}, false},
    };
    for (const Case& c : cases) {
        // Needs at least one argument in each row, since front() and back() of an empty vector are
        // undefined.
        SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
        const PipedRun r = run(c.args);
        EXPECT_EQ(r.ending.exit_code, 0);
        EXPECT_EQ(r.err, "");
        if (c.help) {
            EXPECT_TRUE(r.out.starts_with("Usage: x7bomber [OPTION]...\n")) << r.out;
            EXPECT_NE(r.out.find("-V, --version"), std::string::npos);
        } else {
            EXPECT_TRUE(r.out.starts_with("x7bomber " X7_VERSION "\n")) << r.out;
        }
    }
}

// Both texts fit a terminal of 80 columns without wrapping: no line is longer than 79.
// --version names the licence, its holder as LICENSE names it, and the bug-report address
// that the package and the manual give.
TEST(CommandLine, HelpAndVersionFitEightyColumnsAndNameLicenceAndAddress) {
    const PipedRun help = run({"--help"});
    const PipedRun version = run({"--version"});
    for (const PipedRun* r : {&help, &version}) {
        ASSERT_EQ(r->ending.exit_code, 0);
        ASSERT_TRUE(r->out.ends_with("\n"));
        const std::size_t wide = first_line_wider_than(r->out, 79);
        // The message is built only when the check fails. That matters here: with no wide line,
        // wide is npos, and substr(npos) would throw.
        EXPECT_EQ(wide, std::string::npos) << r->out.substr(wide, r->out.find('\n', wide) - wide);
        // A tab counts as one character but can fill up to eight columns, so the width check above
        // means something only for text without tabs.
        EXPECT_EQ(r->out.find('\t'), std::string::npos);
    }
    const std::string licence = read_file(std::string(X7_SOURCE_DIR) + "/LICENSE");
    // Must stop the test on failure: the prefix holds two line ends, which guarantees the third
    // line that index 2 takes below.
    ASSERT_TRUE(licence.starts_with("MIT License\n\nCopyright (c) ")) << licence;
    const std::string holder = lines_of(licence)[2];
    EXPECT_NE(version.out.find("\n" + holder + "\n"), std::string::npos) << version.out;
    EXPECT_NE(version.out.find("MIT licence"), std::string::npos) << version.out;
    // The maintainer's address, or, from a build that names none, that it names none.
    const std::string maintainer = X7_MAINTAINER;
    // The address is fixed when the tests are built, so a given build exercises just one of these
    // branches.
    if (maintainer.empty()) {
        EXPECT_NE(version.out.find("names no address for bug reports"), std::string::npos)
            << version.out;
        EXPECT_EQ(version.out.find('@'), std::string::npos) << version.out;
    } else {
        EXPECT_NE(version.out.find("Report bugs to " + maintainer + ",\n"), std::string::npos)
            << version.out;
    }
}

TEST(CommandLine, RefusedBeforeTheScreenIsTouched) {
    struct Case {
        std::vector<std::string> args;
        // The quotes are part of the match, so '-h' would not pass for '-hV'. A bad value is
        // quoted itself, as '86400' is; a missing value or a clash of options quotes the option.
        std::string named;  // what the message must name
    };
    // Several rows sit just past a limit: 86400 is refused as a seed while 86399.99 is accepted
    // further down. In "--seed --help" the second word is taken as the seed's value, so it is
    // refused and no help is printed.
    const Case cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"--bogus", "--help"}, "'--bogus'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--seed", "5", "extra"}, "unexpected argument 'extra'"},
        {{"--", "extra"}, "unexpected argument 'extra'"},
        {{"-"}, "unknown option '-'"},
        {{"-x"}, "'-x'"},
        {{"-hV"}, "'-hV'"},
        {{"-help"}, "'-help'"},
        {{"--seed"}, "'--seed'"},
        {{"--seed="}, "''"},
        {{"--seed", "86400"}, "'86400'"},
        {{"--seed", "86400.00"}, "'86400.00'"},
        {{"--seed", "-1"}, "'-1'"},
        {{"--seed", "+5"}, "'+5'"},
        {{"--seed", "1.234"}, "'1.234'"},
        {{"--seed", "abc"}, "'abc'"},
        {{"--seed", "."}, "'.'"},
        {{"--seed", "1e3"}, "'1e3'"},
        {{"--seed", "1.2.3"}, "'1.2.3'"},
        {{"--seed", " 5"}, "' 5'"},
        {{"--seed", "99999999999999999999"}, "'99999999999999999999'"},
        {{"--seed=12x"}, "'12x'"},
        {{"--seed", "--help"}, "'--help'"},
        {{"--seed", "5", "--seed", "x"}, "'x'"},
        {{"--record"}, "'--record'"},
        {{"--record="}, "'--record'"},
        {{"--replay="}, "'--replay'"},
        {{"--record=x", "--bogus"}, "'--bogus'"},
        {{"--replay", "r", "--seed", "5"}, "'--seed'"},
        {{"--seed=5", "--replay=r"}, "'--replay'"},
        {{"--speed", "2"}, "'--speed'"},
        {{"--record", "r", "--speed=2"}, "'--speed'"},
        {{"--replay", "r", "--speed"}, "'--speed'"},
        {{"--replay", "r", "--speed", "0"}, "'0'"},
        {{"--replay", "r", "--speed", "0.00"}, "'0.00'"},
        {{"--replay", "r", "--speed", "10000.01"}, "'10000.01'"},
        {{"--replay", "r", "--speed", "-2"}, "'-2'"},
        {{"--watch"}, "'--watch'"},
        {{"--watch="}, "'--watch'"},
        {{"--watch", "w", "--seed", "5"}, "'--seed'"},
        {{"--record=r", "--watch=w"}, "'--record'"},
        {{"--watch", "w", "--replay", "r"}, "'--replay'"},
        {{"--watch", "w", "--record-dir", "d"}, "'--record-dir'"},
        {{"--history", "--watch", "w"}, "'--history'"},
        {{"--replay", "r", "--speed=2x"}, "'2x'"},
        {{"--record-dir"}, "'--record-dir'"},
        {{"--record-dir="}, "'--record-dir'"},
        {{"--resume", "--replay", "r"}, "'--replay'"},
        {{"--seed", "5", "--resume"}, "'--seed'"},
        {{"--cast", "c"}, "'--cast'"},
        {{"--replay", "r", "--cast", "c", "--record", "x"}, "'--cast'"},
        {{"--replay", "r", "--cast", "c", "--speed", "2"}, "'--cast'"},
        {{"--map", "m"}, "'--map'"},
        {{"--map="}, "'--map'"},
        {{"--replay", "r", "--map", "m", "--record", "x"}, "'--map'"},
        {{"--replay", "r", "--map", "m", "--cast", "c"}, "'--map'"},
        {{"--replay", "r", "--map", "m", "--speed", "2"}, "'--map'"},
        {{"--history", "--seed", "5"}, "'--history'"},
        {{"--resume", "--history"}, "'--history'"},
        {{"--no-keep", "--history"}, "'--history'"},
        {{"--no-keeps"}, "'--no-keeps'"},
        // A host's options: the lobby chooses each game, and the limits are whole numbers.
        {{"--host"}, "'--host'"},
        {{"--host", "d", "--seed", "5"}, "'--seed'"},
        {{"--host", "d", "--record-dir", "e"}, "'--record-dir'"},
        {{"--resume", "--host", "d"}, "'--resume'"},
        {{"--host", "d", "--watch", "w"}, "'--watch'"},
        {{"--host", "d", "--player", "ace"}, "'--player'"},
        {{"--host", "d", "--hall-of-fame", "--web", "o"}, "'--web'"},
        {{"--hall-of-fame"}, "'--hall-of-fame'"},
        {{"--web", "o"}, "'--web'"},
        {{"--web="}, "'--web'"},
        {{"--player", "ace"}, "'--player'"},
        {{"--keep-games", "5"}, "'--keep-games'"},
        {{"--record-cap", "5"}, "'--record-cap'"},
        {{"--record-dir", "d", "--player", "Ace"}, "'Ace'"},
        {{"--record-dir", "d", "--player", "../ace"}, "'../ace'"},
        {{"--record-dir", "d", "--player", "guest"}, "'guest'"},
        {{"--record-dir", "d", "--player", "a"}, "'a'"},
        {{"--idle-limit", "0"}, "'0'"},
        {{"--idle-limit", "1.5"}, "'1.5'"},
        {{"--idle-limit", "-5"}, "'-5'"},
        {{"--idle-limit", "604801"}, "'604801'"},
        {{"--idle-limit", "5."}, "'5.'"},
        {{"--record-dir", "d", "--record-cap", "x"}, "'x'"},
        {{"--record-dir", "d", "--keep-games", "0"}, "'0'"},
        {{"--games-cap-mib", "5"}, "'--games-cap-mib'"},
        {{"--record-dir", "d", "--games-cap-mib", "5"}, "'--games-cap-mib'"},
        {{"--host", "d", "--games-cap-mib", "0"}, "'0'"},
        {{"--host", "d", "--games-cap-mib=1.5"}, "'1.5'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
        const PipedRun r = run(c.args, "\n");
        EXPECT_EQ(r.ending.exit_code, 2);
        EXPECT_EQ(r.out, "");
        // Guards the next check: with an empty message, size() - 1 would wrap round to npos, the
        // very value find returns, and the two would compare equal.
        ASSERT_TRUE(r.err.ends_with("\n"));
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, SeedFormsThatAreTheSameNumber) {
    // A short whole game: an Enter to get past the opening pause, a status report, then quit and
    // its confirmation, so the program ends by itself with 0.
    const std::string keys = "\nst\nqu\ny";
    const PipedRun reference = run({"--seed", "45296"}, keys);
    ASSERT_EQ(reference.ending.exit_code, 0);
    // Without this, runs that print nothing would all agree with the reference and prove nothing.
    ASSERT_FALSE(reference.out.empty());
    // A bare point, zero decimals and a leading zero leave the value unchanged. In the last row
    // the later --seed wins; seed 7 alone must give a different game, as checked below, so the row
    // can't pass by accident.
    const std::vector<std::vector<std::string>> same = {
        {"--seed", "45296"},   {"--seed=45296"},     {"--seed", "45296."},
        {"--seed", "45296.0"}, {"--seed=045296.00"}, {"--seed", "7", "--seed=45296"},
    };
    for (const auto& args : same) {
        SCOPED_TRACE(args.back());
        const PipedRun r = run(args, keys);
        EXPECT_EQ(r.ending.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, reference.out);
    }
    // Other seeds are accepted and give other missions.
    for (const char* other : {"45296.78", ".5", "0", "86399.99", "7"}) {
        // 45296.78 differs from the reference only in its decimals, which shows that they count; 0
        // and 86399.99 are the ends of the accepted range.
        SCOPED_TRACE(other);
        const PipedRun r = run({"--seed", other}, keys);
        EXPECT_EQ(r.ending.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out, reference.out);
    }
}

// `--` ends the options, and the program takes no operands; --plain changes nothing on
// pipes. The user's control characters come back escaped, never raw.
TEST(CommandLine, EndOfOptionsPlainAndEscapedText) {
    const std::string keys = "\nst\nqu\ny";
    const PipedRun reference = run({"--seed", "45296"}, keys);
    ASSERT_EQ(reference.ending.exit_code, 0);
    // The element type is spelled out because a range-for can't deduce one from nested braces.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--seed", "45296", "--"},
          std::vector<std::string>{"--plain", "--seed", "45296"},
          std::vector<std::string>{"--seed", "45296", "--plain", "--"}}) {
        SCOPED_TRACE(args.back());
        const PipedRun r = run(args, keys);
        EXPECT_EQ(r.ending.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, reference.out);
    }
    struct Refused {
        std::vector<std::string> args;
        std::string named;  // as the message shows it
    };
    // The C1 row splits its literal after \x9b because a hex escape takes every hex digit that
    // follows, and the 2 would be read into it. Escape is shown as \e, other control bytes as \x
    // and two digits: the bell in the fourth row comes back as \x07.
    const Refused refused[] = {
        {{"--", "play"}, "'play'"},
        {{"--", "--help"}, "'--help'"},
        {{"--seed", "\x1b[31m"}, "'\\e[31m'"},
        {{"--bo\agus\x7f"}, "'--bo\\x07gus\\x7f'"},
        {{"--\xc2\x9b"
          "2J"},
         "'--\\xc2\\x9b2J'"},                                  // a C1 control, as UTF-8
        {{"--\xff\xc3"}, "'--\\xff\\xc3'"},                    // bytes that are not UTF-8
        {{"--d\xc3\xa9j\xc3\xa0"}, "'--d\xc3\xa9j\xc3\xa0'"},  // letters stay
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.named);
        const PipedRun r = run(c.args, "\n");
        EXPECT_EQ(r.ending.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // The cast keeps bytes from 0x80 up, such as those of the accented letters, from turning
        // negative where char is signed and failing the comparison. DEL and the C1 bytes would
        // pass this test raw; their escaping is proved by the match on named above.
        for (char ch : r.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20);
    }
}

}  // namespace
}  // namespace x7::test
