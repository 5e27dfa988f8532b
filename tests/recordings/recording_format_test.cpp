// The text of a recording: the lines the writer gives, every key through the writer and back,
// and every way a damaged text is refused with the number of its first bad line.
#include "recordings/recording_format.hpp"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

// Takes the reading in hundredths of a second since midnight, so 4529678 stands for the text
// 45296.78. The key is left at its default, since a clock line has none.
RecordedEvent clock_at(long long milliseconds, long hundredths) {
    return {RecordedEvent::Kind::clock, milliseconds, hundredths, {}};
}

// The hundredths are 0, since a key line carries no reading; tests compare whole events, so what
// is read back must agree in that field too.
RecordedEvent key_at(long long milliseconds, Key key) {
    return {RecordedEvent::Kind::key, milliseconds, 0, key};
}

const std::string header = "x7bomber recording 1\n";

// Each case goes both ways: the event must give exactly this line, and the line, read after a
// header, must give back exactly this event.
TEST(RecordingFormat, LinesAsWritten) {
    struct Case {
        RecordedEvent event;
        std::string line;
    };
    // The clock cases hold the decimals to two digits: 5 is 0.05, 4529609 ends in .09 and 4529610
    // in .10. 8639999 is the last hundredth of a day, 24 * 3600 * 100 - 1. Control codes with a
    // name of their own, such as 8, 9, 10, 13 and 27, are written by it, while 3 and 26 are Ctrl
    // and the letter of that place in the alphabet. A key with no name falls back to its number,
    // after "code" for a character and after "scan" for an extended key.
    const Case cases[] = {
        {clock_at(0, 4529678), "0 clock 45296.78\n"},
        {clock_at(12, 5), "12 clock 0.05\n"},
        {clock_at(12, 8639999), "12 clock 86399.99\n"},
        {clock_at(12, 4529600), "12 clock 45296.00\n"},
        {clock_at(12, 4529609), "12 clock 45296.09\n"},
        {clock_at(12, 4529610), "12 clock 45296.10\n"},
        {key_at(1520, char_key('s')), "1520 key s\n"},
        {key_at(1520, char_key('#')), "1520 key #\n"},
        {key_at(1, char_key('!')), "1 key !\n"},  // 33 and 126, the ends of the characters
        {key_at(1, char_key('~')), "1 key ~\n"},  // written as themselves
        {key_at(1, char_key(' ')), "1 key Space\n"},
        {key_at(1, char_key(13)), "1 key Enter\n"},
        {key_at(1, char_key(10)), "1 key Ctrl-Enter\n"},
        {key_at(1, char_key(8)), "1 key Backspace\n"},
        {key_at(1, char_key(9)), "1 key Tab\n"},
        {key_at(1, char_key(27)), "1 key Esc\n"},
        {key_at(1, char_key(3)), "1 key Ctrl-C\n"},
        {key_at(1, char_key(26)), "1 key Ctrl-Z\n"},
        {key_at(1, char_key(28)), "1 key code 28\n"},
        {key_at(1, char_key(127)), "1 key code 127\n"},
        {key_at(1, char_key(200)), "1 key code 200\n"},
        {key_at(1, extended_key(72)), "1 key Up\n"},
        {key_at(1, extended_key(80)), "1 key Down\n"},
        {key_at(1, extended_key(75)), "1 key Left\n"},
        {key_at(1, extended_key(77)), "1 key Right\n"},
        {key_at(1, extended_key(71)), "1 key Home\n"},
        {key_at(1, extended_key(79)), "1 key End\n"},
        {key_at(1, extended_key(73)), "1 key PgUp\n"},
        {key_at(1, extended_key(81)), "1 key PgDn\n"},
        {key_at(1, extended_key(82)), "1 key Ins\n"},
        {key_at(1, extended_key(83)), "1 key Del\n"},
        {key_at(1, extended_key(133)), "1 key F11\n"},
        {key_at(1, extended_key(115)), "1 key Ctrl-Left\n"},
        {key_at(1, extended_key(117)), "1 key Ctrl-End\n"},
        {key_at(1, extended_key(119)), "1 key Ctrl-Home\n"},
        {key_at(1, extended_key(59)), "1 key F1\n"},
        {key_at(1, extended_key(68)), "1 key F10\n"},
        {key_at(1, extended_key(134)), "1 key F12\n"},
        {key_at(1, extended_key(116)), "1 key Ctrl-Right\n"},
        {key_at(1, extended_key(3)), "1 key scan 3\n"},
        {key_at(1, extended_key(0)), "1 key scan 0\n"},
        {key_at(999999999999, char_key('q')), "999999999999 key q\n"},
    };
    // Each line is read in a text of its own, so the cases need not be in order of time: 1520 may
    // stand before 1.
    for (const Case& c : cases) {
        EXPECT_EQ(format_event(c.event), c.line);
        const ParsedRecording parsed = parse_recording(header + c.line);
        EXPECT_FALSE(parsed.error) << c.line;
        EXPECT_EQ(parsed.events, std::vector<RecordedEvent>{c.event}) << c.line;
    }
    EXPECT_EQ(recording_header(), header);
}

// Each of the 511 keys has one text, and that text reads back as the key.
TEST(RecordingFormat, EveryKeyReadsBackAsItself) {
    // The events share one text, so their times must not go back: characters take 1 to 255,
    // extended keys 300 to 555. With a time of its own for each key, a failure also shows which
    // key went wrong.
    std::vector<RecordedEvent> events;
    // Starts at 1 because a character of code 0 is refused when read, while scan 0 below is a
    // valid key: 255 + 256 = 511. The counter is an int because an unsigned char would wrap from
    // 255 to 0 and the loop would not end.
    for (int code = 1; code <= 255; ++code) {
        events.push_back(key_at(code, char_key(static_cast<unsigned char>(code))));
    }
    for (int scan = 0; scan <= 255; ++scan) {
        events.push_back(key_at(300 + scan, extended_key(static_cast<unsigned char>(scan))));
    }
    std::string text = recording_header();
    for (const RecordedEvent& event : events) text += format_event(event);
    const ParsedRecording parsed = parse_recording(text);
    // The message reads parsed.error only if the assertion fails, which is just when there is an
    // error to read.
    ASSERT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->problem;
    EXPECT_EQ(parsed.events, events);
}

// What a tool may write besides the writer's own forms: numbers for any key, CR LF line ends,
// equal times, numbers with leading zeros.
TEST(RecordingFormat, OtherFormsAreRead) {
    // A number is judged by its value and not by its count of digits: nineteen digits that come to
    // 6 are a good time, though the largest time has twelve. Line ends may be mixed within one
    // text, and an event may have the same time as the one before it.
    const ParsedRecording parsed = parse_recording(
        "x7bomber recording 1\r\n0 key code 115\r\n0 key scan 72\n00 key code 13\n"
        "5 clock 0.00\n5 key Ctrl-A\n0000000000000000006 key s\n"
        "000999999999999 clock 0045296.78\n999999999999 key code 00065\n"
        "999999999999 key scan 0000072\n");
    ASSERT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->problem;
    EXPECT_EQ(parsed.events,
              (std::vector<RecordedEvent>{
                  key_at(0, char_key('s')), key_at(0, extended_key(72)), key_at(0, char_key(13)),
                  clock_at(5, 0), key_at(5, char_key(1)), key_at(6, char_key('s')),
                  clock_at(999999999999, 4529678), key_at(999999999999, char_key('A')),
                  key_at(999999999999, extended_key(72))}));
}

// The reader takes its text as it comes: a byte at a time it reads the same events as whole,
// and a read that fails ends the events with its errno, refusing nothing.
TEST(RecordingFormat, TheReaderTakesItsTextInAnyPieces) {
    // The CR LF after the first event matters here: a byte at a time, the CR arrives in one piece
    // and the LF in the next.
    const std::string text = header + "0 key s\r\n12 clock 45296.78\n999 key Ctrl-Right\n";
    const ParsedRecording whole = parse_recording(text);
    // These two stop the test early because the ranges taken from whole.events below need an
    // error-free parse with three events.
    ASSERT_FALSE(whole.error);
    ASSERT_EQ(whole.events.size(), 3u);
    for (const int failure : {0, EIO}) {
        SCOPED_TRACE(failure);
        std::size_t given = 0;
        // The first event line is 9 bytes with its CR LF, so header.size() + 10 fails one byte
        // into the second, after its "1". That leaves one whole event and a begun line, which must
        // not be reported as cut off.
        const std::size_t fails_at = failure != 0 ? header.size() + 10 : text.size();
        // The source a reader is given returns the number of bytes it put in the buffer, 0 at the
        // end of the text, or a failure as a negative errno. With failure 0, the first return
        // below is the ordinary end.
        RecordingReader reader([&](char* buffer, std::size_t size) -> long {
            if (given == fails_at) return -failure;
            if (size == 0 || given == text.size()) return 0;
            buffer[0] = text[given++];
            return 1;
        });
        std::vector<RecordedEvent> events;
        while (const std::optional<RecordedEvent> event = reader.next()) events.push_back(*event);
        EXPECT_FALSE(reader.error());
        EXPECT_EQ(reader.read_error(), failure);
        // The event whose line was whole before the failure is still handed over.
        const std::size_t kept = failure != 0 ? 1 : 3;
        EXPECT_EQ(events,
                  std::vector<RecordedEvent>(whole.events.begin(), whole.events.begin() + kept));
        EXPECT_FALSE(reader.next());  // and no more after the end
    }
}

// A text of 16385 bytes ends with a piece of one byte, its last line end.
TEST(RecordingFormat, ATextThatEndsWithAPieceOfOneByte) {
    // The header is 21 bytes, 2044 lines of 8 make 16352, and the last line is 12: 21 + 16352 + 12
    // = 16385, one more than 16384. The zeros before the last time only pad it to that length.
    std::string text = header;
    for (int i = 0; i < 2044; ++i) text += "0 key s\n";
    text += "00000 key s\n";
    // Guards the arithmetic: if the header or a line changes length, the text no longer ends one
    // byte past 16384 and the test would pass without trying that case.
    ASSERT_EQ(text.size(), 16385u);
    const ParsedRecording parsed = parse_recording(text);
    ASSERT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->problem;
    EXPECT_EQ(parsed.events.size(), 2045u);
}

// A reader stops at its first bad line for good: what follows it is never read.
TEST(RecordingFormat, TheReaderStopsAtItsFirstBadLine) {
    std::string text = header + "0 key s\nbad\n5 key t\n";
    // Gives as much as fits and removes it from the text, so an emptied text returns 0, the end.
    // The good line after the bad one may thus already be in the reader's hands when it stops.
    RecordingReader reader([&text](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, text.size());
        text.copy(buffer, n);
        text.erase(0, n);
        return static_cast<long>(n);
    });
    EXPECT_EQ(reader.next(), key_at(0, char_key('s')));
    EXPECT_FALSE(reader.next());
    // Asked again, the reader must not step over the bad line and hand out the good "5 key t".
    EXPECT_FALSE(reader.next());
    ASSERT_TRUE(reader.error());
    EXPECT_EQ(reader.error()->line, 3u);
}

// The longest line a recording holds, 255 characters: its time written with leading zeros.
TEST(RecordingFormat, ALineOfTheLongestLengthIsRead) {
    // 248 zeros and the 7 characters of "5 key s" make 255; the line end is not counted. The line
    // after it shows that the reader finds its place again.
    const std::string longest = std::string(248, '0') + "5 key s";
    ASSERT_EQ(longest.size(), RecordingReader::longest_line);
    const ParsedRecording parsed = parse_recording(header + longest + "\n6 key t\n");
    ASSERT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->problem;
    EXPECT_EQ(parsed.events,
              (std::vector<RecordedEvent>{key_at(5, char_key('s')), key_at(6, char_key('t'))}));
}

// A read that fails ends the events for good, even if the text would go on.
TEST(RecordingFormat, AFailedReadEndsTheEvents) {
    // The text is sound and stays available after the one failure, so a reader that tried its
    // source again would hand out an event at the second next().
    std::string text = header + "0 key s\n";
    bool failed = false;
    RecordingReader reader([&](char* buffer, std::size_t size) -> long {
        if (!failed) {
            failed = true;
            return -EIO;
        }
        const std::size_t n = std::min(size, text.size());
        text.copy(buffer, n);
        text.erase(0, n);
        return static_cast<long>(n);
    });
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.read_error(), EIO);
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.error());  // nothing more was read, so nothing was refused
}

// One line as the reader reads it, a CR before its end allowed.
TEST(RecordingFormat, OneEventLine) {
    // The number passed is the earliest time the line may have, that of the event before it: 5
    // passes after 0 and is refused after 6.
    std::string problem;
    EXPECT_EQ(parse_event_line("5 key s\r", 0, problem), key_at(5, char_key('s')));
    EXPECT_EQ(parse_event_line("5 key s", 0, problem), key_at(5, char_key('s')));
    EXPECT_FALSE(parse_event_line("5 key s", 6, problem));
    EXPECT_NE(problem.find("earlier than the line before"), std::string::npos) << problem;
}

TEST(RecordingFormat, DamagedTextIsRefusedAtItsFirstBadLine) {
    struct Case {
        std::string text;
        // Counted from 1, with the header as the first line.
        std::size_t line;
        std::string problem;  // a part of the problem named
    };
    // The length is given because the bytes hold NULs, at which a string made from the literal
    // alone would end. The literal is split after \x7f because the E that follows is a hex digit
    // and would be taken into the escape.
    const std::string binary(
        "\x7f"
        "ELF\x02\x01\x01\0\0\0\n\xff\xfe",
        13);
    // Many cases sit just beyond a limit. The characters ':' and '/' are the neighbours of '9' and
    // '0'. One CR before the line end is dropped, so a second one becomes part of the key. "5 key
    // " and 249 letters make 255 characters, still read and refused as an unknown key; a CR makes
    // it 256, too long. Ctrl-H is refused because code 8 goes by Backspace. Two blanks after the
    // time leave the event's name empty, hence "no event". Leading zeros do not hide a time too
    // large: 0001000000000000 is one beyond 999999999999.
    const Case cases[] = {
        {"", 1, "empty file"},
        {"x7bomber recording 2\n0 key s\n", 1, "another version"},
        {"x7bomber recording 10\n", 1, "another version"},
        {"x7bomber recording\n", 1, "not a recording"},
        {"X7BOMBER RECORDING 1\n", 1, "not a recording"},
        {binary, 1, "not a recording"},
        {"x7bomber recording 1", 1, "cut off"},
        {header + "0 clock 45296.78\n12 ke", 3, "cut off"},
        {header + "0 key s\n\n1 key t\n", 3, "empty line"},
        {header + "key s\n", 2, "its time"},
        {header + "-5 key s\n", 2, "its time"},
        {header + " 5 key s\n", 2, "its time"},
        {header + "5.0 key s\n", 2, "its time"},
        {header + "5\n", 2, "no event"},
        {header + "5 \n", 2, "no event"},
        {header + "5 jump 3\n", 2, "unknown event"},
        {header + "5 Key s\n", 2, "unknown event"},
        {header + "5  key s\n", 2, "no event"},
        {header + "5 key\n", 2, "without its key"},
        {header + "5 key \n", 2, "without its key"},
        {header + "5 key Foo\n", 2, "unknown key"},
        {header + "5 key  \n", 2, "unknown key"},     // a blank, 32, is Space
        {header + "5 key \x7f\n", 2, "unknown key"},  // 127 is code 127
        {header + "5 key s t\n", 2, "unknown key"},
        {header + "5 key up\n", 2, "unknown key"},
        {header + "5 key Ctrl-H\n", 2, "unknown key"},
        {header + "5 key Ctrl-AB\n", 2, "unknown key"},
        {header + "5 key Ctrl+A\n", 2, "unknown key"},
        {header + "5 key Ctrl-@\n", 2, "unknown key"},
        {header + "5 key Ctrl-a\n", 2, "unknown key"},
        {header + "5 key X1\n", 2, "unknown key"},
        {header + "5 key F13\n", 2, "unknown key"},
        {header + "5 key F0\n", 2, "unknown key"},
        {header + "5 key F01\n", 2, "unknown key"},
        {header + "5 key code 0\n", 2, "unknown key"},
        {header + "5 key code 256\n", 2, "unknown key"},
        {header + "5 key code -1\n", 2, "unknown key"},
        {header + "5 key code 6x\n", 2, "unknown key"},
        {header + "5 key code 1:\n", 2, "unknown key"},
        {header + "5 key scan 7/\n", 2, "unknown key"},
        {header + "5 key scan \n", 2, "unknown key"},
        {header + "5 key scan 1000\n", 2, "unknown key"},
        {header + "5 key s\r\r\n", 2, "unknown key"},
        {header + std::string("5 key s\0\n", 9), 2, "unknown key"},
        {header + "5 clock 45296.7\n", 2, "two decimals"},
        {header + "5 clock 45296.7x\n", 2, "two decimals"},
        {header + "5 clock 45296\n", 2, "two decimals"},
        {header + "5 clock .78\n", 2, "two decimals"},
        {header + "5 clock 45296.78 x\n", 2, "two decimals"},
        {header + "5 clock\n", 2, "two decimals"},
        {header + "5 clock 86400.00\n", 2, "beyond the day"},
        {header + "5 clock 999999999999.99\n", 2, "beyond the day"},
        {header + "1000000000000 key s\n", 2, "beyond 999999999999"},
        {header + "99999999999999999999999 key s\n", 2, "beyond 999999999999"},
        {header + "10 key s\n5 key t\n", 3, "earlier than the line before"},
        {header + "0001000000000000 key s\n", 2, "beyond 999999999999"},
        {header + "5 clock 0086400.00\n", 2, "beyond the day"},
        {header + "5 key s\n" + std::string(300, '0') + "7 key s\n", 3, "longer than any event"},
        {header + "5 key " + std::string(249, 's') + "\r\n", 2, "longer than any event"},
        {header + "5 key " + std::string(249, 's') + "\n", 2, "unknown key"},
        {"x7bomber recording 1" + std::string(1 << 20, ' ') + "\n", 1, "not a recording"},
        {"x7bomber recording " + std::string(300, '1') + "\n", 1, "not a recording"},
    };
    for (const Case& c : cases) {
        const ParsedRecording parsed = parse_recording(c.text);
        // Stops the test if a damaged text is accepted, since the checks below read through
        // parsed.error.
        ASSERT_TRUE(parsed.error) << c.text;
        EXPECT_EQ(parsed.error->line, c.line) << c.text;
        // Only a part of the message is compared, so the words around it may change freely.
        EXPECT_NE(parsed.error->problem.find(c.problem), std::string::npos)
            << c.text << " gave: " << parsed.error->problem;
        // Holds also where good lines came before the bad one, as "10 key s" does before "5 key
        // t": parse_recording gives all the events or none, whereas a RecordingReader has by then
        // handed out the earlier ones.
        EXPECT_TRUE(parsed.events.empty()) << c.text;
    }
}

}  // namespace
}  // namespace x7::test
