/*
 * Checks how Console turns text, numbers, line entries and single keys into calls on a device, and
 * how it keeps the print column that decides where lines break. Most tests build a Screen, which
 * feeds scripted keys to a TestDevice, then compare the device's transcript and the column left
 * behind. Ctrl-C or the end of the scripted keys halts the console, after which its prompts and
 * key reads give nullopt. The last test uses a small device of its own to show which key call each
 * KeyCall leads to.
 */
#include "console/console.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_device.hpp"

namespace x7::test {
namespace {

// Exactly one full line; the dots stand out from the letters that the cases print.
const std::string dots80(80, '.');

// A console on a test device, with the print column moved to `column` by dots.
struct Screen {
    // Column n takes n - 1 dots, so column has to lie between 1 and 81. 81 stands for a full line
    // whose wrap is still pending; a larger value would put a line end among the dots and shift
    // what written() cuts off.
    explicit Screen(std::string keys = {}, int column = 1) : device(std::move(keys)) {
        console.print_text(std::string(static_cast<std::size_t>(column - 1), '.'));
    }
    // What was written after the dots that set the column.
    std::string written(int column) const {
        return device.transcript().substr(static_cast<std::size_t>(column - 1));
    }
    // The device has to be declared before the console, because members are built in this order
    // and the console is given the device.
    TestDevice device;
    Console console{device};
};

// Text that does not fit in the rest of the line starts on a new one, unless the print column is
// already 1. At column 2, 80 dots would need 81 columns, so a line end comes first; at column 1,
// 100 characters are simply split after 80.
TEST(ConsoleOutput, LineFitRuleAndDeferredWrap) {
    struct Case {
        int column;
        std::string text;
        bool line_end;
        std::string written;
        // 81 means that the line is full and its line end not yet written. Printing nothing leaves
        // it so, and an explicit line end then gives one line end, not two.
        int column_after;
    };
    const std::vector<Case> cases = {
        {1, dots80, true, dots80 + "\n", 1},  // 80 characters and a line end: one line
        {1, dots80 + "X", false, dots80 + "\nX", 2},
        {1, dots80, false, dots80, 81},  // the wrap waits for the next character
        {81, "", false, "", 81},
        {81, "", true, "\n", 1},
        {81, "X", false, "\nX", 2},
        {75, "ABCDEF", false, "ABCDEF", 81},  // 74 + 6 = 80 fits
        {75, "ABCDEFG", false, "\nABCDEFG", 8},
        {80, "X", false, "X", 81},  // the 80th column is the line's own
        {1, std::string(100, 'x'), false, std::string(80, 'x') + "\n" + std::string(20, 'x'), 21},
        {2, dots80, false, "\n" + dots80, 81},
        {1, "", true, "\n", 1},
        {40, "", true, "\n", 1},
        {1, "AB\rC", false, "AB\nC", 2},
        {1, "\x1b)", true, "\x1b)\n", 1},
    };
    for (const Case& c : cases) {
        Screen screen({}, c.column);
        screen.console.print_text(c.text, c.line_end);
        EXPECT_EQ(screen.written(c.column), c.written) << "at " << c.column << ": " << c.text;
        EXPECT_EQ(screen.console.print_column(), c.column_after)
            << "at " << c.column << ": " << c.text;
    }
    Screen screen;
    screen.console.print_text("\x1b(");
    EXPECT_EQ(screen.console.print_column(), 3);  // the escape character is one column
}

TEST(ConsoleOutput, NumbersFitWholeWithTheirBlank) {
    struct Case {
        int column;
        float x;
        std::string written;
        int column_after;
    };
    // A number carries a trailing blank, and a blank in place of a plus sign, and all of it counts
    // for the fit. From column 78 the four characters of "-.5 " would end in column 81, so the
    // number moves to the next line; from 76 they end in 79.
    for (const Case& c :
         std::vector<Case>{{75, 1234, " 1234 ", 81},  // the blank ends exactly in column 80
                           {75, 12345, "\n 12345 ", 8},
                           {76, -0.5f, "-.5 ", 80},
                           {78, -0.5f, "\n-.5 ", 5},
                           {81, 6, "\n 6 ", 4},
                           {1, 6, " 6 ", 4}}) {
        Screen screen({}, c.column);
        screen.console.print_number(c.x);
        EXPECT_EQ(screen.written(c.column), c.written) << "at " << c.column << ": " << c.x;
        EXPECT_EQ(screen.console.print_column(), c.column_after);
    }
    // The number brings both blanks, so the texts around it carry none.
    Screen screen;
    screen.console.print_text("SAM-");
    screen.console.print_number(5);
    screen.console.print_text("INTERCEPTS IN");
    EXPECT_EQ(screen.device.transcript(), "SAM- 5 INTERCEPTS IN");
}

TEST(ConsoleOutput, TabTo) {
    struct Case {
        int column;
        int n;
        std::string written;
        int column_after;
    };
    // A target above 80 is taken modulo 80, and anything below 1 counts as 1: 85 gives 5, and 160
    // gives 0 and so 1, while 80 stays 80. A target left of the print column is reached on a new
    // line: from 20 to 13 takes a line end and 12 blanks.
    for (const Case& c : std::vector<Case>{{1, 0, "", 1},
                                           {1, 1, "", 1},
                                           {5, 0, "\n", 1},
                                           {5, 1, "\n", 1},
                                           {1, 81, "", 1},
                                           {1, 85, "    ", 5},
                                           {1, 160, "", 1},
                                           {1, -3, "", 1},
                                           {1, 4, "   ", 4},
                                           {20, 13, "\n" + std::string(12, ' '), 13},
                                           {10, 10, "", 10},
                                           {79, 80, " ", 80},
                                           {81, 80, "\n" + std::string(79, ' '), 80}}) {
        Screen screen({}, c.column);
        screen.console.tab_to(c.n);
        EXPECT_EQ(screen.written(c.column), c.written) << "tab_to " << c.n << " at " << c.column;
        EXPECT_EQ(screen.console.print_column(), c.column_after)
            << "tab_to " << c.n << " at " << c.column;
    }
}

TEST(ConsoleOutput, ClearScreenStartsAtColumnOne) {
    Screen screen({}, 30);
    screen.console.clear_screen();
    EXPECT_EQ(screen.device.clears(), 1);
    EXPECT_EQ(screen.console.print_column(), 1);
    screen.console.print_text(std::string(80, 'x'));  // fits: no line end before it
    // The clear adds nothing to the transcript, so the 29 dots are still there to be skipped.
    EXPECT_EQ(screen.written(30), std::string(80, 'x'));
}

TEST(ConsolePrompt, WritesTheEntryThenALineEnd) {
    struct Case {
        std::string keys;
        std::string result;
        std::string transcript;
    };
    // Typing overwrites until the Insert key is pressed: AB, Left, X gives AX, while AB, Left,
    // Insert, X gives AXB. Quotes let an entry hold a comma; they and the blanks outside them are
    // dropped from the result but stay on the screen.
    for (const Case& c : std::vector<Case>{
             {"st\n", "st", "COMMAND? st\n"},
             {"\n", "", "COMMAND? \n"},
             {"AB\x1b[DX\n", "AX", "COMMAND? AX\n"},   // editing keys are not replayed
             {"A\x1b[CB\n", "A B", "COMMAND? A B\n"},  // Right at the end appends a blank
             {"A\x1b[C\n", "A", "COMMAND? A \n"},      // the entry is written, not the field
             {"AB\x1b[H\b\n", "B", "COMMAND? B\n"},    // Backspace at the start
             {"AB\x1b[D\x1b[2~X\n", "AXB", "COMMAND? AXB\n"},
             {"\x1b[A\x1bOPA\x1b[Z\n", "A", "COMMAND? A\n"},
             {"\"A, B\" \n", "A, B", "COMMAND? \"A, B\" \n"}}) {
        Screen screen(c.keys);
        EXPECT_EQ(screen.console.prompt_line("COMMAND"), c.result) << c.keys;
        EXPECT_EQ(screen.device.transcript(), c.transcript) << c.keys;
        EXPECT_EQ(screen.console.print_column(), 1);
    }
}

TEST(ConsolePrompt, RefusedEntriesAreAskedAgain) {
    // ABC is no number and 12,30 is two values; either one brings the refusal and the same
    // question again, until an entry can be used.
    Screen altitude("ABC\n12,30\n3000\n");
    EXPECT_EQ(altitude.console.prompt_number("NEW ALTITUDE"), 3000.0f);
    EXPECT_EQ(altitude.device.transcript(),
              "NEW ALTITUDE? ABC\n"
              "\n"
              "Redo from start\n"
              "NEW ALTITUDE? 12,30\n"
              "\n"
              "Redo from start\n"
              "NEW ALTITUDE? 3000\n");

    // A text prompt refuses a bare comma too. Outer blanks are trimmed from the result, though the
    // transcript keeps them.
    Screen again("Y,N\n N \n");
    EXPECT_EQ(again.console.prompt_line("GO AGAIN (Y/N)"), "N");
    EXPECT_EQ(again.device.transcript(),
              "GO AGAIN (Y/N)? Y,N\n\nRedo from start\nGO AGAIN (Y/N)?  N \n");

    // An empty entry is accepted as 0, so a caller cannot tell it from a typed 0.
    Screen course("\n");
    EXPECT_EQ(course.console.prompt_number("NEW COURSE"), 0.0f);
    EXPECT_EQ(course.device.transcript(), "NEW COURSE? \n");
}

TEST(ConsolePrompt, TheEntryMovesThePrintColumn) {
    // "COMMAND? " ends in column 9; 71 characters fill the line to column 80.
    const std::string full(71, 'x');
    // The line is full when the entry ends, yet only one line end follows: the pending wrap and
    // the end of the entry are the same one.
    Screen exact(full + "\n");
    exact.console.prompt_line("COMMAND");
    EXPECT_EQ(exact.device.transcript(), "COMMAND? " + full + "\n");

    Screen over(full + "yz\n");
    over.console.prompt_line("COMMAND");
    EXPECT_EQ(over.device.transcript(), "COMMAND? " + full + "\nyz\n");

    // The prompt itself is written without the fit rule: it wraps where it stands.
    Screen late("x\n", 75);
    // From column 75 six characters fit, so the prompt breaks inside its word; the fit rule would
    // have moved it down whole.
    EXPECT_EQ(late.console.prompt_line("COMMAND"), "x");
    EXPECT_EQ(late.written(75), "COMMAN\nD? x\n");

    // The refusal is written without the fit rule too.
    Screen refused(std::string(80, 'A') + ",\nB\n");
    // "T? " takes three columns and 77 letters fill the line, which leaves three letters and the
    // comma for the next.
    EXPECT_EQ(refused.console.prompt_line("T"), "B");
    EXPECT_EQ(refused.device.transcript(),
              "T? " + std::string(77, 'A') + "\nAAA,\n\nRedo from start\nT? B\n");
}

TEST(ConsolePrompt, CtrlCWritesBreakAfterTheEntryAndEnds) {
    struct Case {
        int column;
        std::string keys;
        std::string written;
    };
    // The break text follows the whole entry even when the cursor stands further left, as in the
    // second case. It wraps like typed text: 9 + 68 = 77 columns are taken, so three of its
    // characters fit.
    for (const Case& c : std::vector<Case>{
             {1, "ABC\x03", "COMMAND? ABC*Break*"},
             {1, "ABC\x1b[D\x1b[D\x03", "COMMAND? ABC*Break*"},
             {1, "\x03", "COMMAND? *Break*"},
             {1, std::string(68, 'x') + "\x03", "COMMAND? " + std::string(68, 'x') + "*Br\neak*"},
             {60, "AB\x03", "COMMAND? AB*Break*"}}) {
        // The keys after Ctrl-C show that a halted console reads no further, even though input is
        // left.
        Screen screen(c.keys + "MORE\n", c.column);
        EXPECT_EQ(screen.console.prompt_line("COMMAND"), std::nullopt);
        EXPECT_EQ(screen.written(c.column), c.written);
        EXPECT_TRUE(screen.console.halted());
        EXPECT_EQ(screen.console.wait_key(), std::nullopt);
        EXPECT_EQ(screen.console.prompt_line("COMMAND"), std::nullopt);
        EXPECT_EQ(screen.written(c.column), c.written) << "nothing more is written";
    }
}

TEST(ConsolePrompt, ExhaustedInputEndsWithoutWritingTheEntry) {
    // Unlike Ctrl-C, the end of the input drops what was typed so far: the transcript stops at the
    // question.
    for (std::string keys : {"", "AB", "AB\x1b[D"}) {
        Screen screen(keys);
        EXPECT_EQ(screen.console.prompt_number("NEW COURSE"), std::nullopt);
        EXPECT_EQ(screen.device.transcript(), "NEW COURSE? ");
        EXPECT_TRUE(screen.console.halted());
    }
    Screen after_refusal("X\n");
    EXPECT_EQ(after_refusal.console.prompt_number("NEW COURSE"), std::nullopt);
    EXPECT_EQ(after_refusal.device.transcript(), "NEW COURSE? X\n\nRedo from start\nNEW COURSE? ");
}

TEST(ConsolePrompt, EchoBellAndCursorShape) {
    // Each echo is the entry, a bar and the cursor's offset. AB and Left give AB|1, Insert repeats
    // it, X makes AXB|2, Right AXB|3 and Backspace AX|2; Up, code 7 and F1 echo nothing.
    Screen screen("AB\x1b[D\x1b[2~X\x1b[A\x07\x1b[11~\x1b[C\b\n");
    EXPECT_EQ(screen.console.prompt_line("COMMAND"), "AX");
    EXPECT_EQ(
        screen.device.entry_echoes(),
        (std::vector<std::string>{"|0", "A|1", "AB|2", "AB|1", "AB|1", "AXB|2", "AXB|3", "AX|2"}));
    EXPECT_EQ(screen.device.bells(), 2);  // Up and code 7; F1 does nothing
    EXPECT_EQ(screen.device.cursor_shapes(),
              (std::vector<CursorShape>{CursorShape::underline, CursorShape::block,
                                        CursorShape::underline}));

    // An entry holds 255 characters; the 256th is dropped with a bell, and Enter still works.
    Screen full(std::string(256, 'x') + "\n");
    EXPECT_EQ(full.console.prompt_line("COMMAND"), std::string(255, 'x'));
    EXPECT_EQ(full.device.bells(), 1);
}

TEST(ConsolePrompt, InsertModeEndsWithTheEntry) {
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape. Code 0x12 switches insert mode on, and the underline at the end comes without a
    // second switch.
    Screen screen(
        "A\x12"
        "B\n");
    EXPECT_EQ(screen.console.prompt_line("COMMAND"), "AB");
    EXPECT_EQ(screen.device.cursor_shapes(),
              (std::vector<CursorShape>{CursorShape::underline, CursorShape::block,
                                        CursorShape::underline}));
}

TEST(ConsoleKeys, PollAndWaitGiveKeyTexts) {
    Screen screen("\x1bOPq\r\n");
    // The text of F1 starts with a zero byte, so the length has to be given; without it the string
    // would be empty.
    EXPECT_EQ(screen.console.poll_key(), std::string("\0;", 2));
    EXPECT_EQ(screen.console.wait_key(), "q");
    // Carriage return and line feed count as one key: the next poll finds the input at its end,
    // which halts the console.
    EXPECT_EQ(screen.console.poll_key(), "\r");
    EXPECT_EQ(screen.console.poll_key(), std::nullopt);
    EXPECT_TRUE(screen.console.halted());
    EXPECT_EQ(screen.device.transcript(), "");
}

TEST(ConsoleKeys, PausesCountClockTicks) {
    struct Case {
        int seconds;
        long milliseconds;
    };
    // The figures fit a clock of about 18.2 ticks a second, with the pause rounded to whole ticks:
    // 3 s is 54.6, so 55 ticks of about 54.925 ms, or 3021 ms. Zero seconds reaches the device as
    // -1, not as 0 ms.
    for (const Case& c : std::vector<Case>{{3, 3021}, {1, 989}, {5, 4998}, {0, -1}}) {
        Screen screen;
        screen.console.pause_seconds(c.seconds);
        EXPECT_EQ(screen.device.pauses(), std::vector<long>{c.milliseconds}) << c.seconds;
    }
}

TEST(ConsoleClock, SecondsSinceMidnight) {
    TestDevice device({}, 4529678);
    Console console(device);
    // The clock counts hundredths. 45296.78 has no exact float, and 45296.78125 is the nearest
    // one.
    EXPECT_EQ(console.seconds_since_midnight(), 45296.78125f);
    // The clock is read again at each call, so the same console sees the new time.
    device.set_clock(10050);
    EXPECT_EQ(console.seconds_since_midnight(), 100.5f);
}

}  // namespace
}  // namespace x7::test

namespace x7::test {
namespace {

// Answers each key call with a key of its own, so that the one called shows.
class KeyCallDevice final : public Device {
public:
    void show_char(unsigned char) override {}
    void line_end() override {}
    void clear_screen() override {}
    void bell() override {}
    void set_cursor_shape(CursorShape) override {}
    void pause(long) override {}
    void delay(long) override {}
    long hundredths_since_midnight() override { return 0; }
    KeyPoll poll_key() override { return KeyPoll{KeyPoll::Status::key, char_key('p')}; }
    KeyPoll wait_key() override { return KeyPoll{KeyPoll::Status::key, char_key('w')}; }
    KeyPoll wait_answer_key() override { return KeyPoll{KeyPoll::Status::key, char_key('a')}; }
};

TEST(KeyCall, EachNamesItsOwnCall) {
    KeyCallDevice device;
    const std::pair<KeyCall, char> cases[] = {
        {KeyCall::poll, 'p'}, {KeyCall::wait, 'w'}, {KeyCall::answer, 'a'}};
    for (const auto& [call, key] : cases) {
        // A KeyCall sent to the wrong device function would bring back another letter.
        EXPECT_EQ(call_for_key(device, call).key, char_key(key));
    }
}

}  // namespace
}  // namespace x7::test
