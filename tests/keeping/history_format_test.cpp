// The log's text read back: which lines are a mission's and what their fields hold, and the
// name each ending is written with.
#include "keeping/history_format.hpp"

#include <string>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

TEST(HistoryFormat, EachEndingHasItsName) {
    const std::pair<Outcome, std::string_view> cases[] = {
        {Outcome::returned_home, "landed"}, {Outcome::crashed, "crashed"},
        {Outcome::destroyed, "destroyed"},  {Outcome::out_of_fuel, "fuel"},
        {Outcome::program_over, "quit"},    {Outcome::prompt, "quit"},
    };
    for (const auto& [ending, name] : cases) EXPECT_EQ(ending_name(ending), name);
}

TEST(HistoryFormat, ALineIsAMissionsWhenEveryFieldReads) {
    const std::string good = "2026-12-24 23:59:01\tMOSCOW\tlanded\t4512\tMOSCOW\t3";
    struct Case {
        const char* name;
        std::string line;
        bool read;
    };
    const Case cases[] = {
        {"a whole line", good, true},
        {"with a CR", good + "\r", true},
        {"no city bombed", "2026-12-24 23:59:01\tMOSCOW\tquit\t0\t\t0", true},
        {"twenty complexes", "2026-12-24 23:59:01\tMOSCOW\tfuel\t9\t\t20", true},
        {"a count of three digits", "2026-12-24 23:59:01\tMOSCOW\tfuel\t9\t\t100", false},
        {"no count", "2026-12-24 23:59:01\tMOSCOW\tfuel\t9\t\t", false},
        {"a seventh field", good + "\t1", false},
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
}

TEST(HistoryFormat, WhatIsWrittenReadsBack) {
    MissionReport report;
    report.ending = Outcome::destroyed;
    report.target = "ARKHANGELSK";
    report.destroyed = "MOSKVA";
    report.mission_time = 812.7f;
    report.complexes_destroyed = 12;
    std::string line = history_line(report, 0);
    ASSERT_TRUE(line.ends_with('\n'));
    line.pop_back();
    const std::optional<HistoryEntry> entry = read_history_line(line);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ending, "destroyed");
    EXPECT_EQ(entry->seconds, "812");
    EXPECT_EQ(entry->destroyed, "MOSKVA");
    EXPECT_EQ(entry->complexes, "12");
}

}  // namespace
}  // namespace x7::test
