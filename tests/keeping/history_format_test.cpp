// The log's text read back: which lines are a mission's and what their fields hold, and the
// name each ending is written with.
#include "keeping/history_format.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

// Checks the history log in both directions, from a mission report to a line of text and from a
// line back to its fields, and then the two functions that work on a whole log, the renaming of a
// game and the printed list. A line holds six fields with tabs between them, and a seventh may
// name the game's recording. The reader takes one line without its newline and gives nothing back
// when a field is malformed. Most later tests build their input with the writer, so a change of
// format has to be made in writer and reader together.
TEST(HistoryFormat, EachEndingHasItsName) {
    // Two outcomes share the name "quit", so an ending read from the log cannot be turned back
    // into a single outcome. None of these six gives "cut off", which the reader accepts all the
    // same.
    const std::pair<Outcome, std::string_view> cases[] = {
        {Outcome::returned_home, "landed"}, {Outcome::crashed, "crashed"},
        {Outcome::destroyed, "destroyed"},  {Outcome::out_of_fuel, "fuel"},
        {Outcome::program_over, "quit"},    {Outcome::prompt, "quit"},
    };
    for (const auto& [ending, name] : cases) EXPECT_EQ(ending_name(ending), name);
}

TEST(HistoryFormat, ALineIsAMissionsWhenEveryFieldReads) {
    // The cases below add to this line or vary one field of it, so that a refusal points to a
    // single cause.
    const std::string good = "2026-12-24 23:59:01\tMOSCOW\tlanded\t4512\tMOSCOW\t3";
    struct Case {
        const char* name;
        std::string line;
        bool read;
    };
    // The limits are tested on both sides where it matters: a count of 20 reads and 100 does not,
    // a time may have 40 digits but not 41, and a recording's name 80 bytes but not 81. The name
    // must be a plain file name, with no folder and not "..". An escape byte is refused in a
    // target as in a recording, since a terminal would obey it when the field is shown. Only the
    // bombed city and the recording may be missing.
    const Case cases[] = {
        {"a whole line", good, true},
        {"with a CR", good + "\r", true},
        {"no city bombed", "2026-12-24 23:59:01\tMOSCOW\tquit\t0\t\t0", true},
        {"a mission cut off", "2026-12-24 23:59:01\tMOSCOW\tcut off\t27\t\t0", true},
        {"cut off without its blank", "2026-12-24 23:59:01\tMOSCOW\tcutoff\t27\t\t0", false},
        {"twenty complexes", "2026-12-24 23:59:01\tMOSCOW\tfuel\t9\t\t20", true},
        {"a count of three digits", "2026-12-24 23:59:01\tMOSCOW\tfuel\t9\t\t100", false},
        {"no count", "2026-12-24 23:59:01\tMOSCOW\tfuel\t9\t\t", false},
        {"its game's recording", good + "\t2026-12-24T22-40-12Z-4711.x7rec", true},
        {"a recording of 80 bytes", good + "\t" + std::string(80, 'r'), true},
        {"a recording of 81 bytes", good + "\t" + std::string(81, 'r'), false},
        {"a recording in another folder", good + "\t../game.x7rec", false},
        {"a recording in a folder", good + "\tgames/game.x7rec", false},
        {"a recording named ..", good + "\t..", false},
        {"an escape in the recording", good + "\tgame\x1b[2J.x7rec", false},
        {"an eighth field", good + "\tgame.x7rec\t1", false},
        {"five fields", "2026-12-24 23:59:01\tMOSCOW\tlanded\t4512\tMOSCOW", false},
        {"an ending without a name", "2026-12-24 23:59:01\tMOSCOW\twon\t4512\t\t3", false},
        {"a time that is not digits", "2026-12-24 23:59:01\tMOSCOW\tlanded\t45.1\t\t3", false},
        {"no time", "2026-12-24 23:59:01\tMOSCOW\tlanded\t\t\t3", false},
        {"a time of 40 digits",
         "2026-12-24 23:59:01\tMOSCOW\tcrashed\t" + std::string(40, '9') + "\t\t0", true},
        {"a time of 41 digits",
         "2026-12-24 23:59:01\tMOSCOW\tcrashed\t" + std::string(41, '9') + "\t\t0", false},
        {"a short date", "2026-12-24 23:59\tMOSCOW\tlanded\t4512\t\t3", false},
        {"no target", "2026-12-24 23:59:01\t\tlanded\t4512\t\t3", false},
        {"a target of 21 bytes",
         "2026-12-24 23:59:01\t" + std::string(21, 'A') + "\tlanded\t1\t\t3", false},
        {"an escape in the target", "2026-12-24 23:59:01\tMOS\x1b[2JCOW\tlanded\t1\t\t3", false},
        {"a city of 21 bytes",
         "2026-12-24 23:59:01\tMOSCOW\tlanded\t1\t" + std::string(21, 'A') + "\t3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_history_line(c.line).has_value(), c.read);
    }
    const std::optional<HistoryEntry> entry = read_history_line(good);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->when, "2026-12-24 23:59:01");
    EXPECT_EQ(entry->target, "MOSCOW");
    EXPECT_EQ(entry->ending, "landed");
    EXPECT_EQ(entry->seconds, "4512");
    EXPECT_EQ(entry->destroyed, "MOSCOW");
    EXPECT_EQ(entry->complexes, "3");
    // A line of six fields reads as having an empty recording name, not as an error.
    EXPECT_EQ(entry->recording, "");
}

TEST(HistoryFormat, WhatIsWrittenReadsBack) {
    MissionReport report;
    report.ending = Outcome::destroyed;
    report.target = "ARKHANGELSK";
    report.destroyed = "MOSKVA";
    // The fraction is cut off, not rounded: 812.7 is written as 812, where rounding would give
    // 813.
    report.mission_time = 812.7f;
    report.complexes_destroyed = 12;
    std::string line = history_line(report, 0);
    ASSERT_TRUE(line.ends_with('\n'));
    // The writer ends its line with a newline, which has to go before the line is read back.
    line.pop_back();
    const std::optional<HistoryEntry> entry = read_history_line(line);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ending, "destroyed");
    EXPECT_EQ(entry->seconds, "812");
    EXPECT_EQ(entry->destroyed, "MOSKVA");
    EXPECT_EQ(entry->complexes, "12");
    EXPECT_EQ(entry->recording, "");

    line = history_line(report, 0, "2026-12-24T22-40-12Z-4711.x7rec");
    line.pop_back();
    const std::optional<HistoryEntry> kept = read_history_line(line);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->complexes, "12");
    EXPECT_EQ(kept->recording, "2026-12-24T22-40-12Z-4711.x7rec");
}

// Each game recorded beside the log is named above its first mission, and the list ends with
// where the games are and how to draw their maps; a log without recordings lists as before.
// A resumed game kept in a new file: its lines name that file, and no other line changes.
TEST(HistoryFormat, AGameRenamedIsRenamedInItsLinesOnly) {
    const std::string a1 = "2026-12-24 10:00:00\tMOSKVA\tlanded\t4207\tMOSKVA\t1\told.x7rec";
    const std::string a2 = "2026-12-24 11:00:00\tKIYEV\tcut off\t812\t\t0\told.x7rec\r";
    // This name begins like the renamed one, so it would change too if only the start of the name
    // were compared.
    const std::string other = "2026-12-24 12:00:00\tKIYEV\tquit\t5\t\t0\tolder.x7rec";
    const std::string unnamed = "2026-12-24 13:00:00\tKIYEV\tquit\t5\t\t0";
    // The last field matches the old name, but the line does not read as a mission and must come
    // through untouched.
    const std::string damaged = "not a mission\told.x7rec";
    const std::string log = a1 + "\n" + a2 + "\n" + other + "\n" + unnamed + "\n" + damaged;
    // The second line keeps its CR after the new name, and the log, which ends without a newline,
    // gets none.
    EXPECT_EQ(renamed_game(log, "old.x7rec", "new.x7rec"),
              "2026-12-24 10:00:00\tMOSKVA\tlanded\t4207\tMOSKVA\t1\tnew.x7rec\n"
              "2026-12-24 11:00:00\tKIYEV\tcut off\t812\t\t0\tnew.x7rec\r\n" +
                  other + "\n" + unnamed + "\n" + damaged);
    // The line without a recording reads as having the name "", so an empty old name must match
    // nothing, or that line would gain a recording.
    EXPECT_EQ(renamed_game(log, "", "new.x7rec"), log);  // no game is named ""
    EXPECT_EQ(renamed_game(log + "\n", "gone.x7rec", "new.x7rec"), log + "\n");
}

TEST(HistoryFormat, EachGamesRecordingIsNamedAboveItsMissions) {
    MissionReport report;
    report.target = "ARKHANGELSK";
    report.ending = Outcome::crashed;
    const std::string game = "2026-12-24T22-40-12Z-4711.x7rec";
    // Four missions: one without a recording, two of the same game and one of another. The game's
    // name is expected once above its two rows, not once for each.
    const std::string log = history_line(report, 0) + history_line(report, 0, game) +
                            history_line(report, 0, game) + history_line(report, 0, "other.x7rec");
    const std::string listed = list_history(log, "/home/me/games");
    // This text only marks where a mission's row belongs and is not compared with it: second 0 is
    // still 1969-12-31 in time zones behind UTC.
    const std::string mission = "1970-01-01";  // a mission's row, as the local time has it
    const std::vector<std::string> expected = {
        "ENDED             TARGET       ENDING    MISSION TIME  BOMBED       COMPLEXES",
        mission,  // its game was not kept beside the log
        "game " + game,
        mission,
        mission,
        "game other.x7rec",
        mission,
        "",
        "4 missions, 0 landed, 0 targets destroyed.",
        "Games are recorded in /home/me/games",
        "'x7bomber --replay FILE --map map.svg' draws the maps of a game's missions.",
    };
    std::vector<std::string> rows;
    // Splits the list at its newlines and keeps empty rows, so the blank row before the totals
    // counts too.
    for (std::size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos;
         at = end + 1) {
        rows.push_back(listed.substr(at, end - at));
    }
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(rows.size(), expected.size()) << listed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (expected[i] == mission) {
            // Compares the row from the target on, leaving out the date. The report's unset time
            // and city show as "0 s" and "-".
            EXPECT_TRUE(
                rows[i].ends_with("ARKHANGELSK  crashed            0 s  -                    0"))
                << rows[i];
        } else {
            EXPECT_EQ(rows[i], expected[i]);
        }
    }
    // The search minds case and the blank after the word, so it looks for the rows that name a
    // game.
    EXPECT_EQ(list_history(history_line(report, 0)).find("game "), std::string::npos);
    EXPECT_EQ(list_history(history_line(report, 0)).find("--map"), std::string::npos);
}

}  // namespace
}  // namespace x7::test
