// The game on a pseudo-terminal, played as a person plays it: a key to start, lines typed a
// few milliseconds apart after each prompt, the screen read as it is shown. The mission of
// seed 326 is the one recorded in the strike_and_return transcript, so the terminal must show
// the very lines of that transcript.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;
const std::string transcripts = X7_TRANSCRIPTS;

// Expects the screen rows first_row .. first_row + count - 1 to show the recorded lines
// from first_line on.
void expect_rows(const ScreenModel& model, int first_row, const std::vector<std::string>& lines,
                 std::size_t first_line, int count) {
    for (int r = 0; r < count; ++r) {
        SCOPED_TRACE("screen row " + std::to_string(first_row + r));
        ASSERT_LT(first_line + static_cast<std::size_t>(r), lines.size());
        EXPECT_EQ(model.row(first_row + r),
                  ScreenModel::as_row(lines[first_line + static_cast<std::size_t>(r)]));
    }
}

void type(PtyChild& child, const std::string& keys) {
    for (char key : keys) {
        child.send(std::string(1, key));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

class Play : public ::testing::Test {
protected:
    const std::vector<std::string> recorded =
        lines_of(read_file(transcripts + "/strike_and_return.out"));
    // The line of the recorded transcript that holds the first COMMAND prompt.
    std::size_t first_prompt_line() const {
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            if (recorded[i].starts_with("COMMAND? ")) return i;
        }
        return recorded.size();
    }
};

TEST_F(Play, TitleBriefingStatusAndQuit) {
    ASSERT_GT(recorded.size(), 100u);
    PtyChild child({binary, "--seed", "326"});
    // The title: six empty lines, the name, the credits, then the wait for a first key.
    const std::string last_title_line = recorded[11];
    ASSERT_TRUE(child.read_until(last_title_line + "\r\n"));
    {
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.row(6), "        ** X-7 BOMBER GAME **");
        expect_rows(model, 0, recorded, 0, 12);
        for (int r = 12; r < 24; ++r) EXPECT_EQ(model.row(r), "");
        EXPECT_EQ(model.cursor_row(), 12);
        EXPECT_EQ(model.cursor_column(), 1);
    }
    EXPECT_FALSE(same_settings(child.settings(), child.initial_settings()));

    child.send("\r");  // any key starts the mission; it is not shown
    ASSERT_TRUE(child.read_until("COMMAND? "));
    const std::size_t prompt = first_prompt_line();
    ASSERT_LT(prompt, recorded.size());
    {
        // The end of the briefing and the first prompt, two escape lines above it.
        const ScreenModel model = screen_of(child);
        expect_rows(model, 0, recorded, prompt - 23, 23);
        EXPECT_EQ(model.row(18), "VYBORG      YARAN'SK");
        EXPECT_EQ(model.row(19), "");
        EXPECT_EQ(model.row(20), "GOOD LUCK!");
        EXPECT_EQ(model.row(21), "\u2190)");
        EXPECT_EQ(model.row(22), "\u2190)");
        EXPECT_EQ(model.row(23), "COMMAND?");
        EXPECT_EQ(model.cursor_row(), 23);
        EXPECT_EQ(model.cursor_column(), 10);
    }

    std::size_t mark = child.output().size();
    type(child, "st\r");
    ASSERT_TRUE(child.read_until("COMMAND? ", mark));
    {
        // The mission of this seed starts on course 81 at 15539 m.
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.row(16), "COMMAND? st");
        EXPECT_EQ(model.row(17), "\u2190(");
        EXPECT_EQ(model.row(18), "COURSE 81 T     SPEED 4500 KPH");
        EXPECT_EQ(model.row(19), "ALTITUDE 15539 M FUEL 18500 KM");
        EXPECT_EQ(model.row(20), "PRIMARY TARGET: LENINGRAD");
        EXPECT_EQ(model.row(21), " 6 PHOENIX LEFT.");
        EXPECT_EQ(model.row(22), "\u2190)");
        EXPECT_EQ(model.row(23), "COMMAND?");
    }

    mark = child.output().size();
    type(child, "qu\r");
    ASSERT_TRUE(child.read_until("Quit, are you sure?(y/n)\r\n", mark));
    child.send("y");
    EXPECT_TRUE(exited_cleanly(child));
    const ScreenModel model = screen_of(child);
    EXPECT_EQ(model.row(20), "COMMAND? qu");
    EXPECT_EQ(model.row(21), "\u2190(");
    EXPECT_EQ(model.row(22), "Quit, are you sure?(y/n)");
    EXPECT_EQ(model.row(23), "");  // the y is not shown
    EXPECT_EQ(model.cursor_row(), 23);
    EXPECT_EQ(model.cursor_column(), 1);
    EXPECT_EQ(model.bells(), 0);
}

TEST_F(Play, AMissionFlownToTheLandingAndTheSummary) {
    const std::vector<std::string> typed =
        lines_of(read_file(transcripts + "/strike_and_return.keys"));
    // The keys: the first key of the run, the lines of the mission, the answer N, nothing after.
    ASSERT_GT(typed.size(), 20u);
    ASSERT_EQ(typed.front(), "");
    ASSERT_EQ(typed.back(), "");
    ASSERT_EQ(typed[typed.size() - 2], "n");

    PtyChild child({binary, "--seed", "326"});
    ASSERT_TRUE(child.read_until(recorded[11] + "\r\n"));
    child.send("\r");
    // The first letter typed during the briefing's pause ends the pause and is the first
    // letter of the first entry.
    ASSERT_TRUE(child.read_until("ORBITING OVER THE ARCTIC\r\n\r\n"));
    child.send(typed[1].substr(0, 1));
    ASSERT_TRUE(child.read_until("COMMAND? "));
    type(child, typed[1].substr(1) + "\r");
    for (std::size_t i = 2; i + 1 < typed.size(); ++i) {
        SCOPED_TRACE("typed line " + std::to_string(i) + ": " + typed[i]);
        const std::size_t mark = child.output().size();
        // Every line is typed once its question is on the screen.
        ASSERT_TRUE(child.read_until("? ", mark));
        type(child, typed[i] + "\r");
    }
    EXPECT_TRUE(exited_cleanly(child));

    // The last screen is the end of the recorded mission: the turn home, the landing and the
    // summary, then the cursor on a fresh row.
    const ScreenModel model = screen_of(child);
    ASSERT_EQ(recorded.back(), "");
    expect_rows(model, 0, recorded, recorded.size() - 24, 24);
    EXPECT_EQ(model.row(15), "X7 LANDS AT THULE AFB.");
    EXPECT_EQ(model.row(18), "PRIMARY TARGET, LENINGRAD DESTROYED.");
    EXPECT_EQ(model.row(21), "CREW WILL DIE FROM RADIATION EXPOSURE.");
    EXPECT_EQ(model.row(22), "GO AGAIN (Y/N)? n");
    EXPECT_EQ(model.cursor_row(), 23);
    EXPECT_EQ(model.cursor_column(), 1);
    EXPECT_EQ(model.bells(), 0);
}

}  // namespace
}  // namespace x7::test
