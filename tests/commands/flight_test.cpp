// The flight commands: the altitude order and its clamp, the course order as typed, and the
// autopilot's key-by-key entry of seconds, minutes and hours.
#include "commands/flight.hpp"

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/autopilot_line.hpp"
#include "tests/game/game_fixture.hpp"
#include "tests/support/files.hpp"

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
        TestMission m;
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
        TestMission m;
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
        {"-5,1\n", "-5,1\n", 60},                     // a field below 0 counts as 0, in each place
        {"0,-5\n", "0,-5\n", 0},
        {"0,0,-1\n", "0,0,-1\n", 0},
        {"1.5\n", "1.5\n", 1.5f},
        {"ABC\n", "ABC\n", 0},
        {"\n", "\n", 0},
        // Code 20 deletes the last character; on an empty entry it removes nothing. Both
        // times it is echoed.
        {"1,2\x14\n", "1,2\x14\n", 1},
        {"\x14\n", "\x14\n", 0},
        {"1\0242\n", "1\0242\n", 2},  // \024 is code 20: the 1 goes, the 2 is read
        // Backspace (8) is an ordinary key: it ends the number.
        {"12\b3\n", "12\b3\n", 12},
        // Up has no character code: code 0 and scan code 72 ('H'), the 0 ends the number.
        {"1\x1b[A2\n", "1\0H2\n"s, 1},
    };
    for (const Row& row : rows) {
        TestMission m;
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
    TestMission m;
    m.turn("CO\n0\n");
    const float start = m.s.mission.time;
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

// Keys typed at the autopilot's prompt, Ctrl-T (20) deleting the last byte: the line they
// make held whole, and as the bounded line holds it, read as the same three numbers.
void expect_read_alike(const std::string& keys, const std::string& name) {
    std::string whole = " ";
    AutopilotLine bounded;
    for (const char c : keys) {
        if (c == 20) {
            if (whole.size() > 1) whole.pop_back();
            bounded.delete_last();
        } else {
            whole += c;
            bounded.append(std::string_view(&c, 1));
        }
    }
    whole += ' ';
    bounded.append(" ");
    ASSERT_EQ(bounded.length(), whole.size()) << name;
    std::string shown = bounded.text();
    EXPECT_LE(shown.size(), 3 * (number_window + 2)) << name;
    const std::array<float, 3> expected = read_autopilot_fields(whole);
    const std::array<float, 3> read = read_autopilot_fields(shown);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read[i]), std::bit_cast<std::uint32_t>(expected[i]))
            << name << ": field " << i << " reads " << read[i] << ", the whole line "
            << expected[i];
    }
}

TEST(Autopilot, ABoundedLineReadsAsTheWholeLine) {
    const std::string del(1, '\x14');
    struct Row {
        const char* name;
        std::string keys;
    };
    const Row rows[] = {
        {"a hundred thousand digits", std::string(100000, '7')},
        {"blanks before the number", std::string(300, ' ') + "12"},
        {"tabs and line feeds before it", repeated("\t\n ", 200) + "-3.5,\t\t9"},
        {"inner blanks across the window", ".5E" + std::string(200, ' ') + "3"},
        {"a mantissa longer than the window", "1" + std::string(200, '0') + "E-190"},
        {"a full window deleted back into", std::string(130, '9') + repeated(del, 50) + ",5"},
        {"the first comma beyond the window", std::string(200, '1') + ",2,3"},
        {"the first comma at the window's end", std::string(127, '4') + ",2"},
        {"blanks after a comma", "5," + std::string(1000, ' ') + "3,2"},
        {"deleted back through the commas", "12,34,56" + repeated(del, 5) + "9"},
        {"deleted to the first blank", "123,456" + repeated(del, 100) + "7,8"},
        {"deleted beyond the first blank", repeated(del, 5) + "4"},
        {"commas in the third field",
         "1,2,3,4,5" + std::string(300, ',') + repeated(del, 301) + "7"},
        {"hex digits over the window", "&H" + std::string(200, 'F')},
        {"octal digits over the window", "&O" + std::string(200, '7') + ",1"},
        {"a two-byte key whose scan code is a comma", std::string("\0,5,6", 5)},
        {"carriage returns inside", "1\r2\r\r3," + std::string(150, '\r') + "4"},
        {"a type mark after blanks", "3" + std::string(140, ' ') + "!,,2"},
        {"a long tail, then deleted into the window", std::string(500, '8') + repeated(del, 480)},
        {"an empty line", ""},
        {"only commas", ",,"},
    };
    for (const Row& row : rows) expect_read_alike(row.keys, row.name);

    // Random lines of runs, long enough to fill windows, deletes among them.
    std::mt19937 random(20261225);
    const std::string alphabet = std::string("0123456789.,+-EeDd&HhOo!# \t\nxr\r") + del + del;
    for (int n = 0; n < 3000; ++n) {
        std::string keys;
        const int runs = static_cast<int>(random() % 12);
        for (int r = 0; r < runs; ++r) {
            const char c = alphabet[random() % alphabet.size()];
            const std::size_t length = random() % 4 == 0 ? random() % 300 : 1 + random() % 3;
            keys.append(length, c);
        }
        expect_read_alike(keys, "random line " + std::to_string(n));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace x7::test
