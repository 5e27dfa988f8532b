// Hostile input through the whole game, on the test device: every byte as a key at every
// kind of prompt, numbers beyond the single range, overlong lines, endless editing, broken
// escape sequences, NUL bytes and inputs that stop anywhere. Every game must end once its
// keys run out, either by itself (Ctrl-C, the quit question, GO AGAIN answered no) or
// waiting at a prompt, and a watchdog turns a hang or a spin into a failure.
#include <limits>
#include <string>
#include <string_view>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/game/game_fixture.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// Every game here is over in well under a second; a hang or a spin is killed by the alarm.
class HostileInput : public ::testing::Test {
protected:
    void SetUp() override { ::alarm(120); }
    void TearDown() override { ::alarm(0); }
};

// Each line of the screen fits the 80 columns.
void expect_lines_fit(const std::string& screen) {
    const std::size_t wide = first_line_wider_than(screen, 80);
    EXPECT_EQ(wide, std::string::npos) << "a longer line at byte " << wide;
}

// How a game ends once its keys are used up.
enum class End {
    at_prompt,  // waiting at a prompt after the status report that the keys end with
    broken,     // "*Break*" after a Ctrl-C at a line entry: the program is over
    quit,       // the quit question answered y, or GO AGAIN with anything but Y
};

void expect_end(const PlayedGame& game, End end, std::size_t from) {
    expect_lines_fit(game.screen);
    const std::string tail = game.screen.substr(from);
    switch (end) {
        case End::at_prompt:
            EXPECT_FALSE(game.keys_left);
            EXPECT_NE(tail.find("\nCOURSE "), std::string::npos) << tail;
            EXPECT_TRUE(game.screen.ends_with("COMMAND? ")) << tail;
            break;
        case End::broken:
            EXPECT_TRUE(game.keys_left);
            EXPECT_TRUE(game.screen.ends_with("*Break*")) << tail;
            break;
        case End::quit: {
            EXPECT_TRUE(game.keys_left);
            const std::size_t last_line = game.screen.rfind('\n', game.screen.size() - 2) + 1;
            EXPECT_TRUE(game.screen.ends_with("Quit, are you sure?(y/n)\n") ||
                        (game.screen.substr(last_line).starts_with("GO AGAIN (Y/N)? ") &&
                         game.screen.ends_with("\n")))
                << tail;
            break;
        }
    }
}

// The keys that bring a game to each kind of prompt (each Enter an LF, so that a CR or an
// LF under test is an Enter of its own), what follows the byte under test to
// bring it back to a status report at the COMMAND prompt, and the bytes that end it instead.
struct PromptKind {
    const char* name;
    std::string before;  // up to the prompt
    std::string after;   // after the byte under test
    End (*end_for)(unsigned char byte);
};

const std::string erase = "\x15";  // Ctrl-U erases the entry, whatever the byte left there

std::string repeat(std::string_view keys, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += keys;
    return all;
}

// The seed's mission ends on long autopilot orders, the fifth destroys the bomber.
const std::string to_go_again = "\n" + repeat("au\n,,9\n", 5);

const PromptKind prompt_kinds[] = {
    {"the first key", "", "st\r", [](unsigned char) { return End::at_prompt; }},
    {"COMMAND", "\n", erase + "st\r",
     [](unsigned char b) { return b == 3 ? End::broken : End::at_prompt; }},
    {"NEW COURSE", "\nco\n", erase + "90\rst\r",
     [](unsigned char b) { return b == 3 ? End::broken : End::at_prompt; }},
    {"WHERE TO", "\nna\n", erase + "mo\rst\r",
     [](unsigned char b) { return b == 3 ? End::broken : End::at_prompt; }},
    {"the autopilot", "\nau\n", "\rst\r", [](unsigned char) { return End::at_prompt; }},
    {"the quit question", "\nqu\n", "st\r",
     [](unsigned char b) { return b == 'y' || b == 'Y' ? End::quit : End::at_prompt; }},
    {"GO AGAIN", to_go_again, erase + "y\rst\r",
     [](unsigned char b) {
         if (b == 3) return End::broken;
         return b == '\r' || b == '\n' ? End::quit : End::at_prompt;
     }},
};

TEST_F(HostileInput, EveryByteAtEveryKindOfPrompt) {
    ASSERT_NE(play_through(to_go_again).screen.find("GO AGAIN (Y/N)? "), std::string::npos);
    for (const PromptKind& kind : prompt_kinds) {
        const std::size_t from = play_through(kind.before).screen.size();
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(std::string(kind.name) + ", byte " + std::to_string(b));
            const unsigned char byte = static_cast<unsigned char>(b);
            const PlayedGame game =
                play_through(kind.before + std::string(1, static_cast<char>(byte)) + kind.after);
            expect_end(game, kind.end_for(byte), from);
        }
    }
}

TEST_F(HostileInput, WholeGames) {
    const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F";
    const std::string ins = "\x1b[2~", del = "\x1b[3~", word_left = "\x1b[1;5D";
    std::string editing;
    for (int i = 0; i < 2000; ++i) {
        editing += "ab" + left + ins + "c\t" + home + right + del + "\x7f\x08" + word_left + end +
                   "\x1b[1;5C\x1b[1;5F\x12\x0b\x0e\x02\x06\x1d\x1c";
    }
    struct Case {
        const char* name;
        std::string keys;
        End end;
    };
    const Case cases[] = {
        {"course beyond the single range", "\rco\r1E39\rst\r", End::at_prompt},
        {"course beyond it, negative", "\rco\r-1E39\rst\r", End::at_prompt},
        {"course of 400 digits", "\rco\r" + std::string(250, '9') + "\rst\r", End::at_prompt},
        {"course of an exponent of 40 digits", "\rco\r1E" + std::string(40, '9') + "\rst\r",
         End::at_prompt},
        {"course of a tiny number", "\rco\r-1E-60\rst\r", End::at_prompt},
        {"course in hex beyond every range", "\rco\r&H" + std::string(60, 'F') + "\rst\r",
         End::at_prompt},
        {"altitude beyond the range", "\ral\r1E39\rst\r", End::at_prompt},
        {"altitude beyond it, negative", "\ral\r-1E39\rst\r", End::at_prompt},
        {"autopilot of 1E38 everywhere", "\rau\r1E38,1E38,1E38\rst\r", End::at_prompt},
        {"autopilot beyond the range", "\rau\r1E39,-1E39,1E39\rst\r", End::at_prompt},
        {"autopilot of 300 digits", "\rau\r" + std::string(300, '9') + "\rst\r", End::at_prompt},
        {"autopilot of 600 keys of every kind",
         "\rau\r" + std::string(400, ',') + std::string(200, '\x14') +
             std::string("\x1b[A\0\x03\rst\r", 9),
         End::at_prompt},
        {"a line of 255 characters", "\r" + std::string(255, 's') + "\rst\r", End::at_prompt},
        {"a line of 1000 characters", "\r" + std::string(1000, 'q') + "\r\x15st\r", End::at_prompt},
        {"a line filled with Tab", "\r" + std::string(40, '\t') + "\rst\r", End::at_prompt},
        {"a full line, then Right",
         "\r" + std::string(255, 'x') + std::string(5, '\x1c') + right + "\x15st\r",
         End::at_prompt},
        {"a long run of editing keys", "\r" + editing + "\x15st\r", End::at_prompt},
        {"escape sequences that name no key",
         "\r\x1b[99~\x1b[1;2;3;4;5;6;7;8;9;0A\x1bOZ"
         "\x1b[[Z\x1b[ q\x1b[" +
             std::string(500, '1') + "~st\r",
         End::at_prompt},
        {"escape sequences cut off by a byte", "\r\x1b[12\x01\x1b[\rst\r", End::at_prompt},
        {"a UTF-8 character outside the set", "\r\xe2\x82\xac\x15st\r", End::at_prompt},
        {"NUL bytes", std::string("\0\r\0\0st\0\r", 8), End::at_prompt},
        {"a quoted field never closed", "\rst\"a,b\rst\r", End::at_prompt},
        {"a refused entry, then a good one", "\rco\r1,2\rx\r90\rst\r", End::at_prompt},
        {"Ctrl-C at a line entry", "\rco\r12\x03st\r", End::broken},
        {"quit accepted", "\rqu\ryst\r", End::quit},
        {"quit declined", "\rquit\rNst\r", End::at_prompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayedGame game = play_through(c.keys);
        expect_end(game, c.end, 0);
    }
}

TEST_F(HostileInput, RangesReadAsTheLargestSingle) {
    const float largest = std::numeric_limits<float>::max();
    EXPECT_EQ(play_through("\rco\r1E39\r").state.bomber.ordered_course, largest);
    EXPECT_EQ(play_through("\rco\r-1E39\r").state.bomber.ordered_course, -largest);
    EXPECT_EQ(play_through("\rco\r" + std::string(60, '9') + "\r").state.bomber.ordered_course,
              largest);
    EXPECT_EQ(play_through("\rco\r1E-60\r").state.bomber.ordered_course, 0.0f);
    // 1E38 hours end the autopilot at an infinite time, which never comes.
    EXPECT_EQ(play_through("\rau\r1E38,1E38,1E38\r").state.mission.autopilot_end_time,
              std::numeric_limits<float>::infinity());
    // 1E39 seconds read as the largest single, and the start time is lost beside it.
    EXPECT_EQ(play_through("\rau\r1E39\r").state.mission.autopilot_end_time, largest);
    // An altitude order beyond the ceiling is the ceiling, one below the floor the floor.
    const std::string climb = play_through("\ral\r1E39\rst\r").screen;
    const std::string dive = play_through("\ral\r-1E39\rst\r").screen;
    const std::string high = play_through("\ral\r25000\rst\r").screen;
    const std::string low = play_through("\ral\r100\rst\r").screen;
    EXPECT_EQ(climb, [&] {
        std::string s = high;
        s.replace(s.find("25000"), 5, "1E39");
        return s;
    }());
    EXPECT_EQ(dive, [&] {
        std::string s = low;
        s.replace(s.find("? 100") + 2, 3, "-1E39");
        return s;
    }());
}

TEST_F(HostileInput, InputThatStopsAnywhere) {
    struct Case {
        const char* name;
        std::string keys;
        std::string screen_end;  // the last thing on the screen
    };
    const Case cases[] = {
        {"before the first key", "", "\n"},
        {"mid-line", "\rst", "COMMAND? "},
        {"mid-line, after a refused entry", "\rco\r1,2\r12", "Redo from start\nNEW COURSE? "},
        {"mid-escape sequence", "\rst\x1b[1;", "COMMAND? "},
        {"after a lone Esc", "\rst\x1b", "COMMAND? "},
        {"mid-UTF-8 character", "\rst\xe2\x82", "COMMAND? "},
        {"at the quit question", "\rqu\r", "Quit, are you sure?(y/n)\n"},
        {"at the autopilot", "\rau\r12", "(S,M,H)? 12"},
        {"after a CR of a CR LF", "\rst\r", "COMMAND? "},
        {"at GO AGAIN", to_go_again, "GO AGAIN (Y/N)? "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayedGame game = play_through(c.keys);
        EXPECT_FALSE(game.keys_left);
        EXPECT_TRUE(game.screen.ends_with(c.screen_end)) << game.screen;
        expect_lines_fit(game.screen);
    }
}

}  // namespace
}  // namespace x7::test
