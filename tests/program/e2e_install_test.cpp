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
    const std::regex option(R"(--([a-z][a-z-]*))");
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
    EXPECT_TRUE(manual.starts_with(".TH X7BOMBER 6 \"2026\" \"x7bomber " X7_VERSION "\" "));
    // Installed with the version and the bug-report address filled in, nothing left to fill.
    const std::size_t bugs = manual.find(".SH BUGS\n");
    ASSERT_NE(bugs, std::string::npos);
    const std::string maintainer = X7_MAINTAINER;
    const std::string report_to = maintainer.empty()
                                      ? "it was built without a\nmaintainer's address"
                                      : "write to\n.B " + maintainer + "\n";
    EXPECT_NE(manual.find(report_to, bugs), std::string::npos) << manual.substr(bugs);
    EXPECT_FALSE(std::regex_search(manual, std::regex("@[A-Z_0-9]+@")));

    const std::size_t options_at = manual.find(".SH OPTIONS");
    const std::size_t options_end = manual.find(".SH", options_at + 1);
    ASSERT_NE(options_at, std::string::npos);
    const std::string options_section = manual.substr(options_at, options_end - options_at);
    // Each option of the help has a paragraph of its own, and no other option has one; a
    // short form stands beside its long one in both.
    std::set<std::string> tagged;
    const std::regex tag(R"(\.TP\n\.B[IR]? (?:(-[a-zA-Z]) ", " )?--([a-z-]+))");
    for (std::sregex_iterator i(options_section.begin(), options_section.end(), tag), end; i != end;
         ++i) {
        tagged.insert((*i)[2]);
        if ((*i)[1].matched) {
            const std::string pair = (*i)[1].str() + ", --" + (*i)[2].str();
            EXPECT_NE(help.out.find("  " + pair + " "), std::string::npos) << pair;
        }
    }
    EXPECT_EQ(tagged, options_in(help.out));
    EXPECT_EQ(count_of(help.out, ", --"), count_of(options_section, "\", \" --"));

    // The synopsis names every option of the help.
    const std::size_t synopsis_at = manual.find(".SH SYNOPSIS");
    ASSERT_NE(synopsis_at, std::string::npos);
    const std::string synopsis =
        manual.substr(synopsis_at, manual.find(".SH", synopsis_at + 1) - synopsis_at);
    EXPECT_EQ(options_in(synopsis), options_in(help.out));
    EXPECT_TRUE(help.out.starts_with("Usage: x7bomber [OPTION]...\n"));
    for (const char* rule : {"0 <= S < 86400", "at most two decimals"}) {
        SCOPED_TRACE(rule);
        EXPECT_NE(help.out.find(rule), std::string::npos);
        EXPECT_NE(options_section.find(rule), std::string::npos);
    }
    // The manual's COPYRIGHT names the licence and its holder as LICENSE does.
    const std::string licence = read_file(std::string(X7_SOURCE_DIR) + "/LICENSE");
    const std::size_t copyright_at = manual.find(".SH COPYRIGHT\n");
    ASSERT_NE(copyright_at, std::string::npos);
    const std::string copyright = manual.substr(copyright_at);
    EXPECT_NE(copyright.find(lines_of(licence)[2]), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("MIT licence"), std::string::npos) << copyright;
    // The exit statuses the manual gives are the ones the program gives.
    const PipedRun refused = run_piped({at.program, "--bogus"}, "");
    EXPECT_EQ(refused.ending.exit_code, 2);
    EXPECT_NE(manual.find(".SH EXIT STATUS\n.TP\n.B 0\n"), std::string::npos);
    EXPECT_NE(manual.find(".TP\n.B 2\nthe command line was refused"), std::string::npos);
}

}  // namespace
}  // namespace x7::test
