// A recorded game written as an asciicast and shown by asciinema, the player people use
// for them: the screen it shows is the game's, and each part comes at its recorded time.
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;
const std::string asciinema = "/usr/bin/asciinema";

// The recording with its i-th event at i seconds.
std::string one_event_a_second(const std::string& recording) {
    std::string out;
    int i = 0;
    for (const std::string& line : lines_of(recording)) {
        if (line.empty()) continue;
        const std::size_t blank = line.find(' ');
        if (line.starts_with("x7bomber ")) {
            out += line + "\n";
        } else {
            out += std::to_string(1000 * i++) + line.substr(blank) + "\n";
        }
    }
    return out;
}

// The time of the first event of the cast whose output holds `text`; "" when none does.
std::string time_of(const std::string& cast, const std::string& text) {
    for (const std::string& line : lines_of(cast)) {
        if (line.find(text) != std::string::npos) return line.substr(1, line.find(',') - 1);
    }
    return "";
}

TEST(Cast, AsciinemaShowsTheRecordedGame) {
    ASSERT_EQ(::access(asciinema.c_str(), X_OK), 0) << "Debian's asciinema is not installed";
    ScratchFolder dir;
    const std::string keys = read_file(X7_TRANSCRIPTS "/strike_and_return.keys");
    const std::string transcript = read_file(X7_TRANSCRIPTS "/strike_and_return.out");
    ASSERT_EQ(run_piped({binary, "--seed", "326", "--record", dir.path("live.x7rec")}, keys).out,
              transcript);
    write_file(dir.path("game.x7rec"), one_event_a_second(read_file(dir.path("live.x7rec"))));

    const PipedRun written = run_piped(
        {binary, "--replay", dir.path("game.x7rec"), "--cast", dir.path("game.cast")}, "");
    EXPECT_EQ(written.ending.exit_code, 0);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, "");
    const std::string cast = read_file(dir.path("game.cast"));
    ASSERT_TRUE(cast.starts_with("{\"version\": 2, \"width\": 80, \"height\": 25}\n")) << cast;
    // The title before the first key; the briefing once the clock is read (event 1); what
    // follows its pause when the pause ends, at the next key (event 2); a bearing after the
    // Enter (event 7) that sent "le".
    EXPECT_EQ(time_of(cast, "X-7 BOMBER GAME"), "0.000");
    EXPECT_EQ(time_of(cast, "ORBITING OVER THE ARCTIC"), "1.000");
    EXPECT_EQ(time_of(cast, "***** FLASH *****"), "2.000");
    EXPECT_EQ(time_of(cast, "LENINGRAD BEARS 140.9 T"), "7.000");

    PtyChild shown({asciinema, "cat", dir.path("game.cast")});
    const Ending ending = shown.wait_end();
    EXPECT_EQ(ending.exit_code, 0);
    std::vector<std::string> rows;
    for (std::string line : lines_of(transcript)) rows.push_back(ScreenModel::as_row(line));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    EXPECT_EQ(ScreenModel(shown.output()).all_rows(), rows);

    // A cast, like a recording, never replaces a file.
    const PipedRun again = run_piped(
        {binary, "--replay", dir.path("game.x7rec"), "--cast", dir.path("game.cast")}, "");
    EXPECT_EQ(again.ending.exit_code, 2);
    EXPECT_EQ(read_file(dir.path("game.cast")), cast);
}

}  // namespace
}  // namespace x7::test
