/*
 * Runs LineEntry, the editing of one input line, from short key scripts. keys_of turns a script
 * into keys, run presses them on a fresh entry and collects the text, cursor, insert mode and
 * number of beeps, and check compares that with the expected Result. A script therefore always
 * starts from an empty line in overwrite mode and must build up the state it needs. Tests that
 * depend on what a single press returns call press themselves, because run tells only beeps from
 * other effects.
 */
#include "console/line_entry.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

// A key script: bytes are character keys; a name in braces is a key without a character
// code: {L} {R} {H} {E} {U} {D} Left Right Home End Up Down, {I} Ins, {X} Del, {CL} {CR} {CE}
// {CH} Ctrl-Left Ctrl-Right Ctrl-End Ctrl-Home, {PU} {PD}, {F1} {F10} {F11} {F12}, {@} Ctrl-@,
// {AX} Alt-X.
std::vector<Key> keys_of(std::string_view script) {
    struct Named {
        std::string_view name;
        unsigned char scan;
    };
    static constexpr Named names[] = {{"L", scan::left},       {"R", scan::right},
                                      {"H", scan::home},       {"E", scan::end},
                                      {"U", scan::up},         {"D", scan::down},
                                      {"I", scan::insert},     {"X", scan::del},
                                      {"CL", scan::ctrl_left}, {"CR", scan::ctrl_right},
                                      {"CE", scan::ctrl_end},  {"CH", scan::ctrl_home},
                                      {"PU", scan::page_up},   {"PD", scan::page_down},
                                      {"F1", scan::f1},        {"F10", scan::f10},
                                      {"F11", scan::f11},      {"F12", scan::f12},
                                      {"@", scan::ctrl_at},    {"AX", 45}};
    std::vector<Key> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        // A brace opens a name here, so a script cannot type '{' itself; the test of word
        // characters presses it through char_key instead.
        if (script[i] != '{') {
            // The cast keeps bytes from 0x80 up positive where char is signed: '\x80' becomes 128,
            // not -128.
            keys.push_back(char_key(static_cast<unsigned char>(script[i])));
            continue;
        }
        // Each '{' needs a '}' after it, since the loop continues from the position found. For
        // "{CL}" at 0, close is 3 and the name has 3 - 0 - 1 = 2 characters.
        const std::size_t close = script.find('}', i);
        const std::string_view name = script.substr(i + 1, close - i - 1);
        // An unchanged size after the search means that no name matched, so a misspelt key fails
        // the test instead of silently vanishing from the script.
        const std::size_t before = keys.size();
        for (const Named& n : names) {
            if (n.name == name) keys.push_back(extended_key(n.scan));
        }
        if (keys.size() == before) ADD_FAILURE() << "no key named " << name;
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    return keys;
}

struct Result {
    std::string text;
    std::size_t cursor;
    bool insert;
    int beeps;
    // Compares all four members, so each case also checks that the mode and the beeps are as
    // expected.
    bool operator==(const Result&) const = default;
};

// GoogleTest finds this through the namespace of Result and uses it to print both sides of a
// failed comparison. Overwrite mode is shown by the absence of "insert".
std::ostream& operator<<(std::ostream& os, const Result& r) {
    return os << '"' << r.text << "\" cursor " << r.cursor << (r.insert ? " insert" : "")
              << " beeps " << r.beeps;
}

Result run(std::string_view script) {
    LineEntry entry;
    int beeps = 0;
    for (Key key : keys_of(script)) {
        if (entry.press(key) == LineEntry::Effect::beep) ++beeps;
    }
    return {entry.text(), entry.cursor(), entry.insert_mode(), beeps};
}

struct Case {
    std::string_view script;
    Result result;
};

void check(const std::vector<Case>& cases) {
    // Each case gets its own LineEntry inside run, so nothing carries over between cases.
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.result) << "script " << c.script;
}

constexpr bool ins = true, ovr = false;

// Overwriting stops at the end of the text and goes on as appending: in AB{H}XYZ, X and Y replace
// A and B, and Z makes the length 3. Insert is switched on after Home in these scripts because
// cursor moves switch it off.
TEST(LineEntry, TypingOverwritesOrInserts) {
    check({
        {"ABC", {"ABC", 3, ovr, 0}},
        {"ABC{H}X", {"XBC", 1, ovr, 0}},
        {"ABC{H}{I}X", {"XABC", 1, ins, 0}},
        {"ABC{H}\x12X", {"XABC", 1, ins, 0}},
        {"ABC{I}{I}{H}X", {"XBC", 1, ovr, 0}},
        {"AB{H}XYZ", {"XYZ", 3, ovr, 0}},
        // Control codes that are typed as characters, and the top of the character set.
        {"\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a",
         {"\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 11, ovr, 0}},
        {" ~\x7f\x80\xff", {" ~\x7f\x80\xff", 5, ovr, 0}},
    });
}

// Removing a single character keeps insert mode, while erasing to the end of the line or the whole
// line ends it. Having nothing to delete is not an error and does not beep.
TEST(LineEntry, Deleting) {
    check({
        {"ABC\b", {"AB", 2, ovr, 0}},
        {"ABC{L}\b", {"AC", 1, ovr, 0}},
        {"ABC{H}\b", {"BC", 0, ovr, 0}},  // at the start: the character under the cursor
        {"AB{H}{R}\b", {"B", 0, ovr, 0}},
        {"\b", {"", 0, ovr, 0}},
        {"ABC{I}\b", {"AB", 2, ins, 0}},
        {"ABC{H}{X}", {"BC", 0, ovr, 0}},
        {"ABC{X}", {"ABC", 3, ovr, 0}},
        {"ABC{L}{I}{X}", {"AB", 2, ins, 0}},
        {"ABCD{H}{R}{CE}", {"A", 1, ovr, 0}},
        {"ABCD{H}{R}\x05", {"A", 1, ovr, 0}},
        {"ABCD{H}{I}{CE}", {"", 0, ovr, 0}},
        {"ABC{L}\x1b", {"", 0, ovr, 0}},
        {"AB{I}\x15", {"", 0, ovr, 0}},
        {"AB{I}\x15X", {"X", 1, ovr, 0}},
    });
}

// Every move here ends insert mode, even Left at the start, or Right when it appends a blank. The
// literal before "B" is split because a hex escape takes all hex digits that follow, and B is one.
TEST(LineEntry, CursorMoves) {
    check({
        {"ABC\x1d\x1dX", {"AXC", 2, ovr, 0}},
        {"{L}", {"", 0, ovr, 0}},
        {"AB{I}{L}", {"AB", 1, ovr, 0}},
        {"AB{H}{R}X", {"AX", 2, ovr, 0}},
        {"AB{H}{R}{L}X", {"XB", 1, ovr, 0}},
        {"A{R}", {"A ", 2, ovr, 0}},  // Right at the end appends a blank
        {"A\x1c\x1c"
         "B",
         {"A  B", 4, ovr, 0}},
        {"{I}{R}", {" ", 1, ovr, 0}},
        {"ABC\x0bX", {"XBC", 1, ovr, 0}},
        {"ABC{H}\x0e", {"ABC", 3, ovr, 0}},
        {"ABC{H}{I}{E}", {"ABC", 3, ovr, 0}},
        {"ABC{I}{H}", {"ABC", 0, ovr, 0}},
    });
}

// In "ONE TWO  THREE" the words start at 0, 4 and 9 and the end is 14, so repeated moves left give
// 9, 4, 0 and then stay at 0.
TEST(LineEntry, WordMoves) {
    check({
        {"ONE TWO  THREE{CL}", {"ONE TWO  THREE", 9, ovr, 0}},
        {"ONE TWO  THREE{CL}{CL}", {"ONE TWO  THREE", 4, ovr, 0}},
        {"ONE TWO  THREE\x02\x02\x02\x02", {"ONE TWO  THREE", 0, ovr, 0}},
        {"ONE TWO{L}{L}{CL}", {"ONE TWO", 4, ovr, 0}},  // inside a word: to its start
        {"ONE TWO  {CL}", {"ONE TWO  ", 4, ovr, 0}},
        {"  AB{H}{R}{CL}", {"  AB", 0, ovr, 0}},
        {"A-B,C9{CL}{CL}", {"A-B,C9", 2, ovr, 0}},
        {"AB\x90"
         "CD{CL}{CL}",
         {"AB\x90"
          "CD",
          0, ovr, 0}},  // only ASCII letters make words
        {"ONE TWO  THREE{H}{CR}", {"ONE TWO  THREE", 4, ovr, 0}},
        {"ONE TWO  THREE{H}\x06\x06", {"ONE TWO  THREE", 9, ovr, 0}},
        {"ONE TWO{H}{R}{CR}", {"ONE TWO", 4, ovr, 0}},
        {"ONE TWO{H}{CR}{CR}", {"ONE TWO", 7, ovr, 0}},  // no word after: the end
        {"ONE  {H}{CR}", {"ONE  ", 5, ovr, 0}},
        {"  ONE{H}{CR}", {"  ONE", 2, ovr, 0}},
        {"AB{H}{I}{CR}", {"AB", 2, ovr, 0}},
        {"AB{I}{CL}", {"AB", 0, ovr, 0}},
    });
}

// A word is a run of ASCII letters and digits: each end of the three ranges joins X and Y
// into one word, and the characters just outside them part it.
TEST(LineEntry, WordsAreLettersAndDigits) {
    // From the end of the three characters, at 3, a word move left reaches 0 if c joins X and Y,
    // or stops on Y at 2 if c parts them.
    const auto cursor_after_word_left = [](char c) {
        LineEntry entry;
        for (const char typed : {'X', c, 'Y'})
            entry.press(char_key(static_cast<unsigned char>(typed)));
        entry.press(extended_key(scan::ctrl_left));
        return entry.cursor();
    };
    for (const char c : std::string_view("AZaz09")) EXPECT_EQ(cursor_after_word_left(c), 0u) << c;
    for (const char c : std::string_view("@[`{/:")) EXPECT_EQ(cursor_after_word_left(c), 2u) << c;
}

// The blanks number 8 - cursor % 8: 5 from column 3, and a full 8 from column 8, never none. They
// are entered as if typed, so they replace text in overwrite mode and push it right in insert
// mode.
TEST(LineEntry, TabEntersBlanksToTheNextMultipleOfEight) {
    check({
        {"\t", {"        ", 8, ovr, 0}},
        {"ABC\t", {"ABC     ", 8, ovr, 0}},
        {"ABCDEFGH\tX", {"ABCDEFGH        X", 17, ovr, 0}},
        {"ABCDEFGHIJ{H}\t", {"        IJ", 8, ovr, 0}},
        {"ABCDEFGHIJ{H}{R}{R}{R}\t", {"ABC     IJ", 8, ovr, 0}},
        {"AB{H}{I}\t", {"        AB", 8, ins, 0}},
    });
}

// The limit concerns growth only: a full line can still be overwritten, and Right beeps only where
// it would have to append. A tab that fits in part enters what fits without a beep.
TEST(LineEntry, TheLineHoldsAtMost255Characters) {
    const std::string full(255, 'x');
    const std::string s250(250, 'x');
    // The scripts are views of temporary strings that live until this call ends. Moving the cases
    // into a variable would leave the views dangling.
    check({
        {full + "y", {full, 255, ovr, 1}},
        {full + "yz", {full, 255, ovr, 2}},
        {full + "{H}y", {"y" + full.substr(1), 1, ovr, 0}},
        {full + "{H}{I}y", {full, 0, ins, 1}},
        {full + "{R}", {full, 255, ovr, 1}},
        {full + "{L}{R}", {full, 255, ovr, 0}},
        {full + "\t", {full, 255, ovr, 1}},
        {s250 + "\t", {s250 + "     ", 255, ovr, 0}},  // 6 blanks due, 5 fit
        {full + "{H}\t", {std::string(8, ' ') + full.substr(8), 8, ovr, 0}},
    });
}

// The setup leaves text, a cursor inside it and insert mode on, so a refused key that moved,
// erased or ended insert mode would show.
TEST(LineEntry, RefusedKeysBeepAndChangeNothing) {
    for (std::string_view key :
         {"{U}", "{D}", "{CH}", "{PU}", "{PD}", "{@}", "{AX}", "\x07", "\x0c", "\x1e", "\x1f"}) {
        EXPECT_EQ(run("AB{L}{I}" + std::string(key)), (Result{"AB", 1, ins, 1})) << key;
    }
}

TEST(LineEntry, IgnoredKeysDoNothing) {
    for (std::string_view key : {"{F1}", "{F10}", "{F11}", "{F12}", "\n", "\x14"}) {
        LineEntry entry;
        for (Key k : keys_of("AB{L}{I}")) entry.press(k);
        // The effect is checked directly because run would report an ignored key and a changed
        // line alike, with no beep. Each script here is one key, hence the [0].
        EXPECT_EQ(entry.press(keys_of(key)[0]), LineEntry::Effect::ignored) << key;
        EXPECT_EQ(entry.text(), "AB");
        EXPECT_EQ(entry.cursor(), 1u);
        EXPECT_TRUE(entry.insert_mode());
    }
    LineEntry entry;
    // A function key between F1 and F10, to show that the whole row is ignored and not just its
    // ends.
    EXPECT_EQ(entry.press(extended_key(scan::f1 + 4)), LineEntry::Effect::ignored);
}

// One entry is used throughout, so Ctrl-C must leave the text in place for Enter to find. Neither
// key locks the entry: the caller acts on the effect, and a later character is still accepted.
TEST(LineEntry, EnterAndCtrlCEndTheEntry) {
    LineEntry entry;
    for (Key k : keys_of("AB{L}{I}")) entry.press(k);
    EXPECT_EQ(entry.press(char_key(code::ctrl_c)), LineEntry::Effect::interrupt);
    EXPECT_EQ(entry.text(), "AB");
    EXPECT_EQ(entry.press(char_key(code::enter)), LineEntry::Effect::enter);
    EXPECT_EQ(entry.text(), "AB");
    EXPECT_FALSE(entry.insert_mode());
    EXPECT_EQ(entry.press(char_key('C')), LineEntry::Effect::changed);
}

}  // namespace
}  // namespace x7::test
