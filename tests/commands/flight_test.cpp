// The flight commands: the altitude order and its clamp, the course order as typed, and the
// autopilot's key-by-key entry of seconds, minutes and hours.
#include "commands/flight.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"

namespace x7::test {
namespace {

using namespace std::string_literals;

TEST(AltitudeOrder, ClampedToTheCeilingThenTheClimbRate) {
    struct Row {
        const char* entry;
        float climb_rate;
        float ordered;
    };
    const Row rows[] = {
        {"30000", 100, 25000}, {"50", 100, 100},      {"-100", 100, 100},         {"", 100, 100},
        {"100", 100, 100},     {"25000", 100, 25000}, {"12345.5", 100, 12345.5f}, {"100", 150, 150},
        {"50", 150, 150},      {"151", 150, 151},  // after the release
    };
    for (const Row& row : rows) {
        Mission m;
        m.s.bomber.climb_rate = row.climb_rate;
        m.turn("AL\n" + std::string(row.entry) + "\n");
        EXPECT_EQ(m.output(), turn_head("AL") + "NEW ALTITUDE? " + row.entry + "\n") << row.entry;
        EXPECT_EQ(m.s.bomber.ordered_altitude, row.ordered) << row.entry;
    }
}

TEST(CourseOrder, StoredAsTyped) {
    struct Row {
        const char* entry;
        float ordered;
    };
    for (const Row& row : {Row{"370", 370}, Row{"-10", -10}, Row{"", 0}, Row{"359.5", 359.5f}}) {
        Mission m;
        m.turn("CO\n" + std::string(row.entry) + "\n");
        EXPECT_EQ(m.output(), turn_head("CO") + "NEW COURSE? " + row.entry + "\n") << row.entry;
        EXPECT_EQ(m.s.bomber.ordered_course, row.ordered) << row.entry;
    }
}

TEST(Autopilot, EntriesAndTheTimeTheyGive) {
    struct Row {
        std::string keys;  // as typed, Enter last
        std::string echo;  // as the screen shows them
        float seconds;
    };
    const Row rows[] = {
        {"30\n", "30\n", 30},
        {"10,5\n", "10,5\n", 10 + 300},
        {",,2\n", ",,2\n", 7200},
        {"0,0,1\n", "0,0,1\n", 3600},
        {"1,2,3,4\n", "1,2,3,4\n", 1 + 120 + 10800},  // the fourth field is ignored
        {"-5,1\n", "-5,1\n", 60},
        {"1.5\n", "1.5\n", 1.5f},
        {"ABC\n", "ABC\n", 0},
        {"\n", "\n", 0},
        // Code 20 deletes the last character; on an empty entry it removes nothing. Both
        // times it is echoed.
        {"1,2\x14\n", "1,2\x14\n", 1},
        {"\x14\n", "\x14\n", 0},
        // Backspace (8) is an ordinary key: it ends the number.
        {"12\b3\n", "12\b3\n", 12},
        // Up has no character code: code 0 and scan code 72 ('H'), the 0 ends the number.
        {"1\x1b[A2\n", "1\0H2\n"s, 1},
    };
    for (const Row& row : rows) {
        Mission m;
        m.s.bomber.speed = 0;  // nothing comes in range: only the autopilot stops the advance
        EXPECT_EQ(m.turn("AU\n" + row.keys), Outcome::prompt) << row.keys;
        EXPECT_EQ(m.output(), turn_head("AU") + "TIME FOR  AUTO PILOT (S,M,H)? " + row.echo)
            << row.keys;
        EXPECT_EQ(m.s.mission.autopilot_end_time, row.seconds) << row.keys;
        // The free advance stops at the autopilot's end; with no end it runs its bound.
        if (row.seconds > 0) {
            EXPECT_EQ(m.s.mission.time, row.seconds) << row.keys;
        }
    }
}

// The autopilot charges no time cost: its advance is free, so it is cut for the warning of
// a threat, also right after a command step.
TEST(Autopilot, AFreeAdvanceThatStopsForAWarning) {
    Mission m;
    m.turn("CO\n0\n");
    const float start = m.s.mission.time;
    ASSERT_EQ(m.s.step.step_length, start);  // one command step, from mission time 0
    m.set_slot(3, 25, 50);
    m.turn("AU\n100\n");
    EXPECT_EQ(m.s.mission.autopilot_end_time, start + 100);
    EXPECT_EQ(m.s.mission.time, start + 40);
    EXPECT_EQ(m.output(), turn_head("AU", "MIG- 25 INTERCEPTS IN 50 SECONDS.\n") +
                              "TIME FOR  AUTO PILOT (S,M,H)? 100\nMIG- 25 IN PHOENIX RANGE.\n");
}

TEST(Autopilot, DropFieldRemovesUpToTheFirstComma) {
    struct Row {
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {" 10,5 ", "5 "}, {"5 ", " "}, {" ,,2 ", ",2 "}, {",2 ", "2 "}, {" 1,2,3,4 ", "2,3,4 "},
        {" 30 ", " "},    {"  ", " "}, {"x", " "},       {",", ""},     {" ,", " "},
    };
    for (const Row& row : rows) {
        std::string line = row.before;
        drop_autopilot_field(line);
        EXPECT_EQ(line, row.after) << '"' << row.before << '"';
    }
}

// The field was once dropped a character at a time: while the line does not begin with a
// comma, its first character goes, and a line left with at most one character becomes two
// blanks; then the first character goes. Every line of up to seven blanks, commas and
// letters gives what that rule gives.
TEST(Autopilot, DropFieldAsTheCharacterByCharacterRule) {
    const auto by_characters = [](std::string line) {
        while (line.substr(0, 1) != ",") {
            if (!line.empty()) line.erase(0, 1);
            if (line.size() <= 1) {
                line = "  ";
                break;
            }
        }
        return line.substr(1);
    };
    std::vector<std::string> lines = {""};
    for (std::size_t start = 0, length = 0; length < 7; ++length) {
        const std::size_t end = lines.size();
        for (std::size_t i = start; i < end; ++i) {
            for (char c : {' ', ',', 'a'}) lines.push_back(lines[i] + c);
        }
        start = end;
    }
    ASSERT_EQ(lines.size(), 3280u);
    for (const std::string& line : lines) {
        std::string dropped = line;
        drop_autopilot_field(dropped);
        ASSERT_EQ(dropped, by_characters(line)) << '"' << line << '"';
    }
}

}  // namespace
}  // namespace x7::test
