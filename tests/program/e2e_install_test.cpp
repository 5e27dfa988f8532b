// The installed layout, and the manual against the program's own --help.
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/program/e2e_installed.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// Every long option named in the text: "--seed", "--help", ...
std::set<std::string> options_in(const std::string& text) {
    std::set<std::string> options;
    const std::regex option(R"(--([a-z]+))");
    for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i) {
        options.insert((*i)[1]);
    }
    return options;
}

TEST(Install, ProgramAndManualWhereUsersLook) {
    namespace fs = std::filesystem;
    const Installed& at = installed();
    ASSERT_FALSE(at.prefix.empty());
    const auto perms = fs::status(at.program).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none);
    EXPECT_TRUE(fs::is_regular_file(at.manual));
    // Nothing else is installed.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(at.prefix)) {
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), at.prefix).string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"bin/x7bomber", "share/man/man6/x7bomber.6"}));

    const PipedRun run = run_piped({at.program, "--seed", "45296.78"}, "\nst\nqu\ny");
    EXPECT_EQ(run.ending.exit_code, 0);
    EXPECT_TRUE(run.out.ends_with("Quit, are you sure?(y/n)\n"));
}

TEST(Install, ManualAgreesWithHelp) {
    const Installed& at = installed();
    ASSERT_FALSE(at.prefix.empty());
    const PipedRun help = run_piped({at.program, "--help"}, "");
    ASSERT_EQ(help.ending.exit_code, 0);
    // The manual writes a hyphen in an option as \-.
    const std::string manual = std::regex_replace(read_file(at.manual), std::regex(R"(\\-)"), "-");
    ASSERT_FALSE(manual.empty());
    EXPECT_TRUE(manual.starts_with(".TH X7BOMBER 6 "));

    const std::size_t options_at = manual.find(".SH OPTIONS");
    const std::size_t options_end = manual.find(".SH", options_at + 1);
    ASSERT_NE(options_at, std::string::npos);
    const std::string options_section = manual.substr(options_at, options_end - options_at);
    // Each option of the help has a paragraph of its own, and no other option has one.
    std::set<std::string> tagged;
    const std::regex tag(R"(\.TP\n\.BI? --([a-z]+))");
    for (std::sregex_iterator i(options_section.begin(), options_section.end(), tag), end; i != end;
         ++i) {
        tagged.insert((*i)[1]);
    }
    EXPECT_EQ(tagged, options_in(help.out));

    // The synopsis is the usage line; the range and the form of S are the same in both.
    EXPECT_NE(manual.find(".B x7bomber\n.RB [ --seed\n.IR S ]\n.RB [ --record\n.IR FILE ]\n"
                          ".RB [ --replay\n.I FILE\n.RB [ --speed\n.IR N ]]\n.RB [ --plain ]\n"),
              std::string::npos);
    EXPECT_TRUE(help.out.starts_with(
        "Usage: x7bomber [--seed S] [--record FILE] [--replay FILE [--speed N]] [--plain]\n"));
    for (const char* rule : {"0 <= S < 86400", "at most two decimals"}) {
        SCOPED_TRACE(rule);
        EXPECT_NE(help.out.find(rule), std::string::npos);
        EXPECT_NE(options_section.find(rule), std::string::npos);
    }
    // The exit statuses the manual gives are the ones the program gives.
    const PipedRun refused = run_piped({at.program, "--bogus"}, "");
    EXPECT_EQ(refused.ending.exit_code, 2);
    EXPECT_NE(manual.find(".SH EXIT STATUS\n.TP\n.B 0\n"), std::string::npos);
    EXPECT_NE(manual.find(".TP\n.B 2\nthe command line was refused"), std::string::npos);
}

}  // namespace
}  // namespace x7::test
