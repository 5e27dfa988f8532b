#include "console/key_decoder.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace x7::test {
namespace {

// Bytes in pieces; between two pieces the source times out once (no_byte). After the last
// byte the input is at its end.
class ScriptedBytes final : public ByteSource {
public:
    ScriptedBytes(const std::vector<std::string_view>& pieces) {
        bool first = true;
        for (std::string_view piece : pieces) {
            if (!first) bytes_.push_back(no_byte);
            first = false;
            for (char c : piece) bytes_.push_back(static_cast<unsigned char>(c));
        }
    }

    int next_byte(bool continuation) override {
        waits_ += continuation ? 'c' : 'w';
        if (next_ >= bytes_.size()) return end_of_input;
        const int b = bytes_[next_++];
        // Only a brief wait inside a sequence can time out; a key wait blocks until one comes.
        if (b == no_byte && !continuation) ADD_FAILURE() << "a key wait timed out";
        return b;
    }

    // How each byte was asked for: 'w' a wait for a key, 'c' a continuation.
    const std::string& waits() const { return waits_; }

private:
    std::vector<int> bytes_;
    std::size_t next_ = 0;
    std::string waits_;
};

std::string describe(const DecodedKey& d) {
    switch (d.kind) {
        case DecodedKey::Kind::key:
            return d.key.code != 0 ? "c" + std::to_string(d.key.code)
                                   : "x" + std::to_string(d.key.scan);
        case DecodedKey::Kind::dropped: return "drop";
        case DecodedKey::Kind::unmappable: return "bad";
        case DecodedKey::Kind::end: return "end";
    }
    return "?";
}

// Everything the decoder makes of the source, up to the end: "c65" a character key,
// "x72" an extended key, "drop", "bad" (unmappable), "end".
std::string decode_all(KeyRules rules, ByteSource& source) {
    KeyDecoder decoder(rules);
    std::string out;
    for (int i = 0; i < 40; ++i) {
        const DecodedKey d = decoder.next(source);
        if (!out.empty()) out += ' ';
        out += describe(d);
        if (d.kind == DecodedKey::Kind::end) return out;
    }
    return out + " (no end)";
}

struct Case {
    std::vector<std::string_view> pieces;
    std::string_view keys;
};

void check(KeyRules rules, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        ScriptedBytes source(c.pieces);
        std::string shown;
        for (std::string_view piece : c.pieces) {
            for (unsigned char b : piece) shown += std::to_string(b) + ' ';
            shown += "| ";
        }
        EXPECT_EQ(decode_all(rules, source), c.keys) << "bytes " << shown;
    }
}

// Sequences read the same by both rule sets.
const std::vector<Case> sequences = {
    {{"\x1b[A"}, "x72 end"},
    {{"\x1b[B"}, "x80 end"},
    {{"\x1b[C"}, "x77 end"},
    {{"\x1b[D"}, "x75 end"},
    {{"\x1b[H"}, "x71 end"},
    {{"\x1b[F"}, "x79 end"},
    {{"\x1b[1A"}, "x72 end"},
    {{"\x1b[1F"}, "x79 end"},
    {{"\x1b[1;5C"}, "x116 end"},
    {{"\x1b[1;5D"}, "x115 end"},
    {{"\x1b[1;5F"}, "x117 end"},
    {{"\x1b[1;5H"}, "x119 end"},
    {{"\x1b[1~\x1b[2~\x1b[3~\x1b[4~"}, "x71 x82 x83 x79 end"},
    {{"\x1b[5~\x1b[6~\x1b[7~\x1b[8~"}, "x73 x81 x71 x79 end"},
    {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, "x59 x60 x61 x62 x63 end"},
    {{"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, "x64 x65 x66 x67 x68 end"},
    {{"\x1b[23~\x1b[24~"}, "x133 x134 end"},
    {{"\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF"}, "x72 x80 x77 x75 x71 x79 end"},
    {{"\x1bOP\x1bOQ\x1bOR\x1bOS"}, "x59 x60 x61 x62 end"},
    {{"\x1b[[A\x1b[[E"}, "x59 x63 end"},
    // Complete, but naming no key: dropped whole, and what follows is read as usual.
    {{"\x1b[16~Z"}, "drop c90 end"},
    {{"\x1b[2A"}, "drop end"},
    {{"\x1b[1;3C"}, "drop end"},
    {{"\x1b[01~"}, "drop end"},
    {{"\x1b[Z"}, "drop end"},
    {{"\x1b[ A"}, "drop end"},
    {{"\x1b[5~~"}, "x73 c126 end"},
    {{"\x1b[[Z"}, "drop end"},
    {{"\x1b[123456789012345~"}, "drop end"},
    {{"\x1bO5~"}, "drop end"},
    // The ends of each range of the grammar: ? the last parameter byte, / the last
    // intermediate, @ the first final; and finals that name no key after ESC [, ESC O, ESC [ [.
    {{"\x1b[?25h"}, "drop end"},
    {{"\x1b[/A"}, "drop end"},
    {{"\x1b[@"}, "drop end"},
    {{"\x1b[P"}, "drop end"},
    {{"\x1bOE\x1bOT"}, "drop drop end"},
    {{"\x1b[[@"}, "drop end"},
    {{"\x1bO[A"}, "drop c65 end"},
    // Cut off by a byte outside the grammar, which is then a key of its own.
    {{"\x1b[1\x01"}, "drop c1 end"},
    {{"\x1b[ 1A"}, "drop c49 c65 end"},
    {{"\x1b[\x1b[A"}, "drop x72 end"},
    {{"\x1b[[\x01"}, "drop c1 end"},
    // Cut off by the end of the input.
    {{"\x1b["}, "drop end"},
    {{"\x1b[1;5"}, "drop end"},
    {{"\x1b[["}, "drop end"},
    {{"\x1bO"}, "drop end"},
    // An Esc not followed by [ or O is the key 27; the next byte is read as usual.
    {{"\x1bX"}, "c27 c88 end"},
    {{"\x1b\x1b[A"}, "c27 x72 end"},
    {{"\x1b"}, "c27 end"},
    {{std::string_view("A\0B", 3)}, "c65 x3 c66 end"},
};

TEST(KeyDecoderStream, DecodesSequences) { check(KeyRules::stream, sequences); }
TEST(KeyDecoderTerminal, DecodesSequences) { check(KeyRules::terminal, sequences); }

TEST(KeyDecoderStream, LineEndsAndBytes) {
    check(KeyRules::stream, {
                                {{"AB"}, "c65 c66 end"},
                                {{"\n"}, "c13 end"},
                                {{"\r"}, "c13 end"},
                                {{"\r\n"}, "c13 end"},
                                {{"\r\nX"}, "c13 c88 end"},
                                {{"\r\r\n"}, "c13 c13 end"},
                                {{"\n\r"}, "c13 c13 end"},
                                {{"\n\n"}, "c13 c13 end"},
                                {{"\r\n\n"}, "c13 c13 end"},
                                {{"\r\x1b[A"}, "c13 x72 end"},
                                {{"\x1b[\r\n"}, "drop c13 end"},
                                {{"\x7f\x08"}, "c127 c8 end"},
                                {{"\x1b[\x7f"}, "drop c127 end"},  // 127 is no final byte
                                {{"\x80\xc3\xa9\xff"}, "c128 c195 c169 c255 end"},
                                {{"\x01\x03\x1a"}, "c1 c3 c26 end"},
                            });
}

TEST(KeyDecoderTerminal, TimeoutsAndControlBytes) {
    check(KeyRules::terminal, {
                                  {{"\x1b", "[A"}, "c27 c91 c65 end"},
                                  {{"\x1b", "\x1b[D"}, "c27 x75 end"},
                                  {{"\x1b[", "A"}, "drop c65 end"},
                                  {{"\x1b[1;5", "C"}, "drop c67 end"},
                                  {{"\x1b[[", "A"}, "drop c65 end"},
                                  {{"\x1bO", "P"}, "drop c80 end"},
                                  {{"\x7f"}, "c8 end"},
                                  {{"\r"}, "c13 end"},
                                  {{"\n"}, "c10 end"},
                                  {{"\r\n"}, "c13 c10 end"},
                              });
}

TEST(KeyDecoderTerminal, Utf8CharactersBecomePcBytes) {
    check(KeyRules::terminal,
          {
              {{"\xc3\xa9"}, "c130 end"},                       // é
              {{"\xc3\x87\xc2\xa0"}, "c128 c255 end"},          // Ç, no-break space
              {{"\xe2\x96\x91\xe2\x96\x88"}, "c176 c219 end"},  // ░ █
              {{"\xcf\x80\xe2\x88\x9a"}, "c227 c251 end"},      // π √
              {{"\xe2\x98\xba\xe2\x86\x90"}, "c1 c27 end"},     // ☺ ←
              {{"\xe2\x8c\x82"}, "c127 end"},                   // ⌂ is 127, not Backspace
              {{"\xe2\x82\xac"}, "bad end"},                    // €
              {{"\xf0\x9f\x98\x80"
                "A"},
               "bad c65 end"},  // an emoji
              {{"\xc3\xa9\xe2\x82\xac"
                "A"},
               "c130 bad c65 end"},
              // Not UTF-8.
              {{"\x80"}, "bad end"},
              {{"\xff"}, "bad end"},
              {{"\xc0\x80"}, "bad bad end"},      // an overlong form: C0 never leads
              {{"\xe0\x80\x80"}, "bad end"},      // overlong in three bytes
              {{"\xed\xa0\x80"}, "bad end"},      // a surrogate
              {{"\xf4\x90\x80\x80"}, "bad end"},  // beyond U+10FFFF
              {{"\xc3"
                "A"},
               "bad c65 end"},  // cut off: the byte is a key of its own
              {{"\xe2\x98\x1b[A"}, "bad x72 end"},
              {{"\xc3"}, "bad end"},
              {{"\xc3", "\xa9"}, "bad bad end"},
              {{"\x1b\xc3\xa9"}, "c27 c130 end"},
          });
}

TEST(KeyDecoder, WaitsBrieflyOnlyInsideASequence) {
    struct WaitCase {
        std::string_view bytes;
        std::string_view waits;
    };
    for (KeyRules rules : {KeyRules::stream, KeyRules::terminal}) {
        for (const WaitCase& c : std::vector<WaitCase>{
                 {"A", "ww"}, {"\x1b[1;5C", "wcccccw"}, {"\x1bX", "wcw"}, {"\x1b[[B", "wcccw"}}) {
            ScriptedBytes source({c.bytes});
            decode_all(rules, source);
            EXPECT_EQ(source.waits(), c.waits) << c.bytes;
        }
    }
    ScriptedBytes source({"\xe2\x96\x91"});
    decode_all(KeyRules::terminal, source);
    EXPECT_EQ(source.waits(), "wccw");
}

TEST(KeyDecoder, ReportsTheByteReadAhead) {
    ScriptedBytes source({"\x1bXY"});
    KeyDecoder decoder(KeyRules::stream);
    EXPECT_FALSE(decoder.has_pending());
    EXPECT_EQ(describe(decoder.next(source)), "c27");
    EXPECT_TRUE(decoder.has_pending());
    EXPECT_EQ(describe(decoder.next(source)), "c88");
    EXPECT_FALSE(decoder.has_pending());
}

}  // namespace
}  // namespace x7::test
