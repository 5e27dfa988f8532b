// Golden transcripts: each NAME.keys is fed to the real program in pipe mode with the
// options in NAME.args, and what it writes must equal NAME.out byte for byte.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> split_args(const std::string& line) {
    std::vector<std::string> args;
    std::istringstream words(line);
    for (std::string word; words >> word;) args.push_back(word);
    return args;
}

// Runs the program with the options in NAME.args and the file NAME.keys as standard input.
PipedRun run_program(const fs::path& base) {
    std::vector<std::string> args = split_args(read_file(base.string() + ".args"));
    args.insert(args.begin(), X7_BINARY);
    return run_on_file(args, base.string() + ".keys");
}

std::vector<std::string> transcript_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(X7_TRANSCRIPTS)) {
        if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Transcript : public testing::TestWithParam<std::string> {};

TEST_P(Transcript, MatchesItsRecordedScreen) {
    const fs::path base = fs::path(X7_TRANSCRIPTS) / GetParam();
    const PipedRun run = run_program(base);
    EXPECT_EQ(run.ending.exit_code, 0);
    const std::string expected = read_file(base.string() + ".out");
    ASSERT_EQ(run.out, expected);
    // The same seed and keys give the same bytes every time.
    EXPECT_EQ(run_program(base).out, run.out);
}

INSTANTIATE_TEST_SUITE_P(Recorded, Transcript, testing::ValuesIn(transcript_names()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace x7::test
