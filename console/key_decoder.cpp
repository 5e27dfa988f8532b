#include "console/key_decoder.hpp"

#include <string>
#include <string_view>

#include "console/glyphs.hpp"

namespace x7 {

namespace {

constexpr int esc = 27, cr = 13, lf = 10, del_byte = 127;

DecodedKey key_of(Key key) { return DecodedKey{DecodedKey::Kind::key, key}; }
DecodedKey kind_of(DecodedKey::Kind kind) { return DecodedKey{kind, Key{}}; }

bool is_parameter(int b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(int b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(int b) { return b >= 0x40 && b <= 0x7E; }

// The key of a cursor-block final byte (ESC [ or ESC O, no parameter or 1), or 0.
unsigned char cursor_scan(int final_byte) {
    switch (final_byte) {
        case 'A': return scan::up;
        case 'B': return scan::down;
        case 'C': return scan::right;
        case 'D': return scan::left;
        case 'H': return scan::home;
        case 'F': return scan::end;
        default: return 0;
    }
}

// The key of a cursor-block final byte with the Ctrl modifier (parameter 1;5), or 0.
unsigned char ctrl_cursor_scan(int final_byte) {
    switch (final_byte) {
        case 'C': return scan::ctrl_right;
        case 'D': return scan::ctrl_left;
        case 'F': return scan::ctrl_end;
        case 'H': return scan::ctrl_home;
        default: return 0;
    }
}

// The key of ESC [ n ~, or 0.
unsigned char tilde_scan(std::string_view n) {
    struct Entry {
        std::string_view number;
        unsigned char scan;
    };
    static constexpr Entry table[] = {
        {"1", scan::home},    {"2", scan::insert},    {"3", scan::del},     {"4", scan::end},
        {"5", scan::page_up}, {"6", scan::page_down}, {"7", scan::home},    {"8", scan::end},
        {"11", scan::f1},     {"12", scan::f1 + 1},   {"13", scan::f1 + 2}, {"14", scan::f1 + 3},
        {"15", scan::f1 + 4}, {"17", scan::f1 + 5},   {"18", scan::f1 + 6}, {"19", scan::f1 + 7},
        {"20", scan::f1 + 8}, {"21", scan::f10},      {"23", scan::f11},    {"24", scan::f12}};
    for (const Entry& entry : table) {
        if (entry.number == n) return entry.scan;
    }
    return 0;
}

// The key a complete sequence names, or 0 when it names none. `introducer` is '[' or 'O'.
unsigned char sequence_scan(int introducer, std::string_view parameters,
                            std::string_view intermediates, int final_byte) {
    if (!intermediates.empty()) return 0;
    if (parameters.empty() || parameters == "1") {
        if (unsigned char s = cursor_scan(final_byte)) return s;
        if (introducer == 'O' && final_byte >= 'P' && final_byte <= 'S') {
            return static_cast<unsigned char>(scan::f1 + (final_byte - 'P'));
        }
    }
    if (parameters == "1;5") return ctrl_cursor_scan(final_byte);
    if (introducer == '[' && final_byte == '~') return tilde_scan(parameters);
    return 0;
}

// A sequence longer than this names no key; only its length is kept beyond it.
constexpr std::size_t longest_parameters = 8;

// What a sequence or a UTF-8 character came to, and the byte that cut it off (-1 for none),
// which is decoded next.
struct Read {
    DecodedKey decoded;
    int cut_by = -1;
};

// The rest of a sequence after ESC and its introducer ('[' or 'O'). Only continuation bytes
// are read, so a terminal never waits long inside a sequence.
Read read_sequence(ByteSource& source, int introducer) {
    const Read dropped{kind_of(DecodedKey::Kind::dropped)};
    int b = source.next_byte(true);
    if (introducer == '[' && b == '[') {
        // The Linux console's F1 to F5: ESC [ [ A .. E, always one more byte.
        b = source.next_byte(true);
        if (b < 0) return dropped;
        if (!is_final(b)) return Read{kind_of(DecodedKey::Kind::dropped), b};
        if (b >= 'A' && b <= 'E') {
            return Read{key_of(extended_key(static_cast<unsigned char>(scan::f1 + (b - 'A'))))};
        }
        return dropped;
    }
    std::string parameters, intermediates;
    bool too_long = false;
    for (; is_parameter(b); b = source.next_byte(true)) {
        if (parameters.size() == longest_parameters) too_long = true;
        else parameters += static_cast<char>(b);
    }
    for (; is_intermediate(b); b = source.next_byte(true)) {
        if (intermediates.size() == longest_parameters) too_long = true;
        else intermediates += static_cast<char>(b);
    }
    if (b < 0) return dropped;  // cut off by a timeout or the end of the input
    if (!is_final(b)) return Read{kind_of(DecodedKey::Kind::dropped), b};
    const unsigned char s = too_long ? 0 : sequence_scan(introducer, parameters, intermediates, b);
    if (s == 0) return dropped;
    return Read{key_of(extended_key(s))};
}

// A UTF-8 character from its lead byte (0x80 to 0xFF): its byte of the PC character set.
Read read_utf8(ByteSource& source, int lead) {
    const Read unmappable{kind_of(DecodedKey::Kind::unmappable)};
    // A stray continuation byte (80-BF), or a lead byte no character has (C0, C1, F5-FF).
    if (lead < 0xC2 || lead > 0xF4) return unmappable;
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t u = static_cast<char32_t>(lead & (0x7F >> length));
    for (int i = 1; i < length; ++i) {
        const int b = source.next_byte(true);
        if (b < 0) return unmappable;
        if ((b & 0xC0) != 0x80) return Read{kind_of(DecodedKey::Kind::unmappable), b};
        u = (u << 6) | static_cast<char32_t>(b & 0x3F);
    }
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < shortest[length] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return unmappable;
    const int c = unicode_to_cp437(u);
    if (c < 0) return unmappable;
    return Read{key_of(char_key(static_cast<unsigned char>(c)))};
}

}  // namespace

int KeyDecoder::take(ByteSource& source, bool continuation) {
    if (pending_ >= 0) {
        const int b = pending_;
        pending_ = -1;
        return b;
    }
    return source.next_byte(continuation);
}

DecodedKey KeyDecoder::next(ByteSource& source) {
    int b = take(source, false);
    if (rules_ == KeyRules::stream && after_cr_) {
        after_cr_ = false;
        if (b == lf) b = take(source, false);  // the LF of a CR LF: the Enter is already given
    }
    if (b == ByteSource::end_of_input) return kind_of(DecodedKey::Kind::end);
    if (b == ByteSource::no_byte) return kind_of(DecodedKey::Kind::dropped);  // nothing came
    if (b == 0) return key_of(extended_key(scan::ctrl_at));

    if (b == esc) {
        const int introducer = take(source, true);
        if (introducer != '[' && introducer != 'O') {
            // A lone Esc: whatever came after it (if anything did) is a key of its own.
            if (introducer >= 0) pending_ = introducer;
            return key_of(char_key(esc));
        }
        const Read read = read_sequence(source, introducer);
        pending_ = read.cut_by;
        return read.decoded;
    }

    if (rules_ == KeyRules::stream) {
        if (b == cr) after_cr_ = true;
        if (b == cr || b == lf) return key_of(char_key(code::enter));
        return key_of(char_key(static_cast<unsigned char>(b)));
    }

    if (b == del_byte) return key_of(char_key(code::backspace));
    if (b < 0x80) return key_of(char_key(static_cast<unsigned char>(b)));
    const Read read = read_utf8(source, b);
    pending_ = read.cut_by;
    return read.decoded;
}

std::optional<Key> KeyDecoder::next_key(ByteSource& source) {
    for (;;) {
        const DecodedKey decoded = next(source);
        if (decoded.kind == DecodedKey::Kind::key) return decoded.key;
        if (decoded.kind == DecodedKey::Kind::end) return std::nullopt;
    }
}

}  // namespace x7
