// Golden transcripts: each NAME.keys is fed to the real program in pipe mode with the
// options in NAME.args, and what it writes must equal NAME.out byte for byte.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> split_args(const std::string& line) {
    std::vector<std::string> args;
    std::istringstream words(line);
    for (std::string word; words >> word;) args.push_back(word);
    return args;
}

struct ProgramRun {
    std::string out;
    int status = -1;
};

// Runs the program with `args`, the file `keys` as standard input, and collects its output.
ProgramRun run_program(const std::vector<std::string>& args, const fs::path& keys) {
    int out_pipe[2];
    if (pipe(out_pipe) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        std::FILE* in = std::fopen(keys.c_str(), "rb");
        if (in == nullptr) _exit(127);
        dup2(fileno(in), STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        close(out_pipe[0]);
        close(out_pipe[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(X7_BINARY));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(X7_BINARY, argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    ProgramRun run;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
        if (n > 0) {
            run.out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(out_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
    const ProgramRun run =
        run_program(split_args(read_file(base.string() + ".args")), base.string() + ".keys");
    EXPECT_EQ(run.status, 0);
    const std::string expected = read_file(base.string() + ".out");
    ASSERT_EQ(run.out, expected);
    // The same seed and keys give the same bytes every time.
    EXPECT_EQ(
        run_program(split_args(read_file(base.string() + ".args")), base.string() + ".keys").out,
        run.out);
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
