// The log of missions: the line each mission adds, and the list --history makes of a log,
// a damaged one too.
#include "keeping/mission_history.hpp"

#include <cerrno>
#include <cmath>
#include <deque>
#include <limits>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "devices/posix_io.hpp"
#include "keeping/history_format.hpp"
#include "tests/support/file_faults.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

MissionReport report(Outcome ending, float seconds, std::string bombed = "", int complexes = 0) {
    MissionReport r;
    r.ending = ending;
    r.target = "ARKHANGELSK";
    r.destroyed = std::move(bombed);
    r.mission_time = seconds;
    r.complexes_destroyed = complexes;
    return r;
}

// A mission whose input ended (a closed window) at `seconds`.
MissionReport cut_off(float seconds) {
    MissionReport r = report(Outcome::program_over, seconds);
    r.cut_off = true;
    return r;
}

// The date and time are local: what follows them is the same everywhere.
std::string fields_after_time(const MissionReport& r) {
    const std::string line = history_line(r, 0);
    EXPECT_EQ(line.find('\t'), 19u) << line;
    return line.substr(19);
}

TEST(MissionHistory, ALineForEachEnding) {
    struct Case {
        MissionReport report;
        std::string fields;
    };
    const Case cases[] = {
        {report(Outcome::returned_home, 6849.9f, "MOSKVA", 3),
         "\tARKHANGELSK\tlanded\t6849\tMOSKVA\t3\n"},
        {report(Outcome::crashed, 1570.2f), "\tARKHANGELSK\tcrashed\t1570\t\t0\n"},
        {report(Outcome::destroyed, 12), "\tARKHANGELSK\tdestroyed\t12\t\t0\n"},
        {report(Outcome::out_of_fuel, 9000), "\tARKHANGELSK\tfuel\t9000\t\t0\n"},
        {report(Outcome::program_over, 0), "\tARKHANGELSK\tquit\t0\t\t0\n"},
        {cut_off(812.6f), "\tARKHANGELSK\tcut off\t812\t\t0\n"},
        // A time that is no finite number: the largest single, written out in full.
        {report(Outcome::crashed, std::numeric_limits<float>::infinity()),
         "\tARKHANGELSK\tcrashed\t340282346638528859811704183484516925440\t\t0\n"},
        {report(Outcome::crashed, std::nanf("")),
         "\tARKHANGELSK\tcrashed\t340282346638528859811704183484516925440\t\t0\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(fields_after_time(c.report), c.fields);
}

TEST(MissionHistory, TheListOfALog) {
    const std::string log = history_line(report(Outcome::crashed, 1570), 0) +
                            history_line(report(Outcome::returned_home, 6849, "MOSKVA", 1), 0) +
                            history_line(report(Outcome::returned_home, 7000), 0);
    const std::vector<std::string> rows = lines_of(list_history(log));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0],
              "ENDED             TARGET       ENDING    MISSION TIME  BOMBED       COMPLEXES");
    EXPECT_EQ(rows[1].substr(16), "  ARKHANGELSK  crashed         1570 s  -                    0");
    EXPECT_EQ(rows[2].substr(16), "  ARKHANGELSK  landed          6849 s  MOSKVA               1");
    EXPECT_EQ(rows[4], "");
    EXPECT_EQ(rows[5], "3 missions, 2 landed, 1 target destroyed.");
    EXPECT_EQ(list_history(""), "No missions played yet.\n");
}

// On a narrow terminal the list keeps within its width: the columns at the right go first,
// then the year, then the time it ended; the target, the ending and the time stay.
TEST(MissionHistory, TheListFitsTheTerminalsWidth) {
    const std::string log = history_line(report(Outcome::returned_home, 6849, "MOSKVA", 1), 0);
    struct Case {
        std::size_t columns;
        std::size_t date;     // bytes of the date before the target: 16, 11 (no year) or none
        std::string heading;  // the heading from TARGET on
        std::string row;      // the mission's row from its target on
    };
    const std::string heading = "TARGET       ENDING    MISSION TIME";
    const std::string row = "ARKHANGELSK  landed          6849 s";
    const Case cases[] = {
        {0, 16, heading + "  BOMBED       COMPLEXES", row + "  MOSKVA               1"},
        {80, 16, heading + "  BOMBED       COMPLEXES", row + "  MOSKVA               1"},
        {78, 16, heading + "  BOMBED       COMPLEXES", row + "  MOSKVA               1"},
        {77, 16, heading + "  BOMBED", row + "  MOSKVA"},
        {69, 16, heading + "  BOMBED", row + "  MOSKVA"},
        {68, 16, heading, row},
        {60, 16, heading, row},
        {53, 11, heading, row},
        {49, 11, heading, row},
        {48, 0, heading, row},
        {20, 0, heading, row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const std::vector<std::string> rows = lines_of(list_history(log, {}, c.columns));
        ASSERT_EQ(rows.size(), 5u);
        const std::string ended = c.date == 0 ? "" : "ENDED" + std::string(c.date - 3, ' ');
        EXPECT_EQ(rows[0], ended + c.heading);
        EXPECT_EQ(rows[1].substr(c.date), (c.date == 0 ? "" : "  ") + c.row);
        if (c.date == 11) {
            EXPECT_EQ(rows[1][2], '-') << rows[1];  // the month and day, without the year
        }
        if (c.columns >= 36) {
            for (const std::string& line : rows) EXPECT_LT(line.size(), c.columns) << line;
        }
    }
}

// The notes below the rows break between words to fit the terminal, as the rows do; only a
// folder's path longer than the line stands whole.
TEST(MissionHistory, TheNotesFitTheWidthBetweenWords) {
    const std::string log =
        history_line(report(Outcome::returned_home, 6849, "MOSKVA", 1), 0, "game.x7rec");
    const std::string note =
        "'x7bomber --replay FILE --map map.svg' draws the maps of a game's "
        "missions.";
    const std::string folder = "/home/me/.local/state/x7bomber";
    for (const std::size_t columns : {0u, 80u, 60u, 48u, 36u, 20u}) {
        SCOPED_TRACE(columns);
        const std::string listed = list_history(log, folder, columns);
        const std::size_t notes = listed.find("Games are");
        ASSERT_NE(notes, std::string::npos) << listed;
        std::string words;  // the notes with each line end read as the blank it replaced
        for (const std::string& line : lines_of(listed.substr(notes))) {
            if (line.empty()) continue;
            if (columns != 0 && line != folder) {
                EXPECT_LT(line.size(), columns) << line;
            }
            EXPECT_FALSE(line.starts_with(' ') || line.ends_with(' ')) << line;
            words += (words.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(words, "Games are recorded in " + folder + " " + note);
    }
}

// Lines that are no mission's (a cut line, an edit, bytes that would be terminal commands)
// are left out and counted; nothing of them is shown.
// The count of complexes has two digits at most: there are twenty.
TEST(MissionHistory, ADamagedLogIsListedWithoutItsBadLines) {
    const std::string good = history_line(report(Outcome::destroyed, 99), 0);
    const std::string all_twenty = history_line(report(Outcome::destroyed, 99, "", 20), 0);
    const std::string log = good + "2026-12-24 23:59:01\tMOSKVA\tlanded\t12\n" +
                            "2026-12-24 23:59:01\t\x1b]0;owned\a\tlanded\t12\t\t0\n" +
                            "2026-12-24 23:59:01\tMOSKVA\tflew\t12\t\t0\n" +
                            "2026-12-24 23:59:01\tMOSKVA\tlanded\t-12\t\t0\n" +
                            "2026-12-24 23:59:01\tMOSKVA\tlanded\t12\t\t100\n" + all_twenty + "\n" +
                            good.substr(0, 30);
    const std::string listed = list_history(log);
    EXPECT_EQ(listed.find('\x1b'), std::string::npos);
    const std::vector<std::string> rows = lines_of(listed);
    ASSERT_EQ(rows.size(), 7u) << listed;
    EXPECT_TRUE(rows[2].ends_with(" 20")) << rows[2];
    EXPECT_EQ(rows[4], "2 missions, 0 landed, 0 targets destroyed.");
    EXPECT_EQ(rows[5], "6 lines of the log could not be read.");
}

TEST(MissionHistory, LinesAreAddedToTheLog) {
    ScratchFolder scratch;
    const std::string path = scratch.path("history.tsv");
    EXPECT_EQ(append_history(path, "one\n"), "");
    EXPECT_EQ(append_history(path, "two\n"), "");
    EXPECT_EQ(read_history(path).text, "one\ntwo\n");
    EXPECT_EQ(read_history(scratch.path("none")).problem, "") << "no log yet is no problem";
    EXPECT_NE(append_history(scratch.path("none/history.tsv"), "x\n"), "");
    EXPECT_NE(read_history(scratch.path()).problem, "") << "a folder is no log";
}

// A write that fails part of the way (a full disk) leaves the log as it was before it.
ssize_t write_half_then_fail(int fd, const void* bytes, std::size_t size) {
    static bool failed = false;
    failed = !failed;
    if (!failed) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, bytes, size / 2);
}

TEST(MissionHistory, ALineWrittenInPartIsTakenBack) {
    ScratchFolder scratch;
    const std::string path = scratch.path("history.tsv");
    ASSERT_EQ(append_history(path, "one\n"), "");
    const posix_io::Syscalls saved = posix_io::syscalls();
    posix_io::syscalls().write = write_half_then_fail;
    const std::string problem = append_history(path, "a line that does not fit\n");
    posix_io::syscalls() = saved;
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    EXPECT_EQ(read_history(path).text, "one\n");
    ASSERT_EQ(append_history(path, "two\n"), "");
    EXPECT_EQ(read_history(path).text, "one\ntwo\n");
}

// A resumed game's mission is one line: its ending takes the place of the line of the
// mission cut off at that target and time (the last such), and the lines after it stay.
TEST(MissionHistory, AResumedMissionTakesTheCutOffsPlace) {
    ScratchFolder scratch;
    const std::string path = scratch.path("history.tsv");
    const std::string before = history_line(report(Outcome::crashed, 1570), 0);
    const std::string other_target = "2026-12-24 10:00:00\tMOSKVA\tcut off\t812\t\t0\n";
    const std::string other_time = history_line(cut_off(813), 0);
    const std::string older = history_line(cut_off(812), 0);
    const std::string after = history_line(report(Outcome::destroyed, 99), 0);
    const std::string cut = "2026-12-24 11:00:00\tARKHANGELSK\tcut off\t812\t\t0\n";
    write_file(path, before + older + other_target + cut + other_time + after);
    const std::string ended = history_line(report(Outcome::returned_home, 4207, "MOSKVA", 1), 0);
    EXPECT_EQ(replace_cut_off(path, cut_off(812.9f), "", ended), "");
    EXPECT_EQ(read_history(path).text, before + older + other_target + ended + other_time + after);
    // Cut off again, and resumed again: the line moves on with it.
    EXPECT_EQ(replace_cut_off(path, cut_off(813), "", history_line(cut_off(990), 0)), "");
    EXPECT_EQ(read_history(path).text,
              before + older + other_target + ended + history_line(cut_off(990), 0) + after);
    // No such line (the cut-off was a kill, which writes none): the ending is added.
    EXPECT_EQ(replace_cut_off(path, cut_off(5), "", after), "");
    EXPECT_EQ(read_history(path).text, before + older + other_target + ended +
                                           history_line(cut_off(990), 0) + after + after);
    EXPECT_EQ(replace_cut_off(scratch.path("new.tsv"), cut_off(5), "", after), "");
    EXPECT_EQ(read_history(scratch.path("new.tsv")).text, after);
    // A line that names its game's recording is that game's only.
    const std::string theirs = history_line(cut_off(812), 0, "theirs.x7rec");
    const std::string mine = history_line(cut_off(812), 0, "mine.x7rec");
    write_file(path, mine + theirs);
    EXPECT_EQ(replace_cut_off(path, cut_off(812), "mine.x7rec", ended), "");
    EXPECT_EQ(read_history(path).text, ended + theirs);
}

// A resumed game is kept whole in a new file, and the old one goes: every line of the game,
// its earlier missions too, names the new file, so --history names a file that is there.
TEST(MissionHistory, AResumedGamesLinesNameTheFileItIsKeptIn) {
    ScratchFolder scratch;
    const std::string path = scratch.path("history.tsv");
    const std::string first = history_line(report(Outcome::returned_home, 4207), 0, "old.x7rec");
    const std::string theirs = history_line(cut_off(812), 0, "theirs.x7rec");
    write_file(path, first + theirs + history_line(cut_off(812), 0, "old.x7rec"));
    const std::string ended = history_line(report(Outcome::crashed, 990), 0, "new.x7rec");
    EXPECT_EQ(replace_cut_off(path, cut_off(812), "old.x7rec", ended), "");
    EXPECT_EQ(read_history(path).text,
              history_line(report(Outcome::returned_home, 4207), 0, "new.x7rec") + theirs + ended);

    // With no cut-off line to replace (a kill writes none), the ending is added and the
    // game's earlier lines are renamed all the same.
    write_file(path, first + theirs);
    EXPECT_EQ(replace_cut_off(path, cut_off(812), "old.x7rec", ended), "");
    EXPECT_EQ(read_history(path).text,
              history_line(report(Outcome::returned_home, 4207), 0, "new.x7rec") + theirs + ended);
}

TEST(MissionHistory, AReplacementThatFailsLeavesTheLogAsItWas) {
    ScratchFolder scratch;
    const std::string path = scratch.path("history.tsv");
    const std::string log =
        history_line(cut_off(812), 0) + history_line(report(Outcome::crashed, 9), 0);
    write_file(path, log);
    const posix_io::Syscalls saved = posix_io::syscalls();
    posix_io::syscalls().write = write_half_then_fail;
    const std::string problem = replace_cut_off(
        path, cut_off(812), "", history_line(report(Outcome::returned_home, 4207, "MOSKVA", 1), 0));
    posix_io::syscalls() = saved;
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    EXPECT_EQ(read_history(path).text, log);
}

// The new log takes the old one's place whole or not at all: when its close (the last of
// its writes) or its rename fails, the old log stays as it was and the new one goes; an
// interrupted rename is made again.
TEST(MissionHistory, ANewLogTakesTheOldOnesPlaceWholeOrNotAtAll) {
    using Call = CallFaults::Call;
    const std::string log =
        history_line(cut_off(812), 0) + history_line(report(Outcome::crashed, 9), 0);
    const std::string ended = history_line(report(Outcome::returned_home, 4207, "MOSKVA", 1), 0);
    struct Case {
        const char* name;
        Call call;
        std::deque<int> errors;
        std::string reason;  // "" when the new log takes its place
    };
    const Case cases[] = {
        {"its close fails", Call::close, {EIO}, "Input/output error"},
        {"its rename is refused", Call::rename, {EACCES}, "Permission denied"},
        {"its rename finds no room", Call::rename, {ENOSPC}, "No space left on device"},
        {"its rename is interrupted", Call::rename, {EINTR}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string path = scratch.path("history.tsv");
        write_file(path, log);
        CallFaults faults{c.call, c.errors};
        std::string problem;
        {
            const FaultedCall faulted(faults);
            problem = replace_cut_off(path, cut_off(812), "", ended);
        }
        if (c.reason.empty()) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(read_history(path).text,
                      ended + history_line(report(Outcome::crashed, 9), 0));
        } else {
            EXPECT_EQ(problem, "writing the log of missions '" + path + "' failed: " + c.reason);
            EXPECT_EQ(read_history(path).text, log);
        }
        EXPECT_EQ(files_in(scratch.path()), std::vector<std::string>{"history.tsv"});
    }
}

}  // namespace
}  // namespace x7::test
