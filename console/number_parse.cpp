// Reading typed numbers, and the two field rules of the prompts.
//
// A number is an optional sign, digits with at most one point and an optional exponent
// (E, e, D or d, an optional sign, digits; a mark without digits is exponent 0). After the
// leading blanks, blanks (space, tab, LF, CR) anywhere inside it are ignored. A type mark
// (! # % & @) after a number with a mantissa digit belongs to it and leaves the value alone.
// "&H" takes hex digits, "&O" or "&" octal ones, with no blanks inside and no sign before.
// The value is the single nearest the exact value; beyond the single range it is the
// largest single with its sign. Zero always reads as positive zero.
#include "console/number_parse.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace x7 {
namespace {

// The digits that can decide a rounding to single: every midpoint between two singles has
// fewer than 120 significant digits, so later digits only count as zero or not.
constexpr std::size_t kept_digits = 200;

bool is_inner_blank(int c) {
    return (c >= 0 && is_leading_blank(static_cast<char>(c))) || c == '\r';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_type_mark(int c) { return c == '!' || c == '#' || c == '%' || c == '&' || c == '@'; }

int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct Reader {
    std::string_view text;
    std::size_t pos = 0;

    // The character at the reading position, or -1 at the end.
    int here() const { return pos < text.size() ? static_cast<unsigned char>(text[pos]) : -1; }
    // The next character of a number, inner blanks passed over.
    int next() {
        while (pos < text.size() && is_inner_blank(here())) ++pos;
        return here();
    }
    void skip_leading_blanks() {
        while (pos < text.size() && is_leading_blank(text[pos])) ++pos;
    }
};

float finish(float magnitude, bool negative) {
    if (std::isinf(magnitude)) magnitude = FLT_MAX;
    if (magnitude == 0) return 0.0f;
    return negative ? -magnitude : magnitude;
}

// The single nearest to digits * 10^exponent; the digits have no leading zero.
float nearest_single(const std::string& digits, std::int64_t exponent) {
    if (digits.empty()) return 0.0f;
    const std::int64_t order = static_cast<std::int64_t>(digits.size()) + exponent;
    if (order > 40) return HUGE_VALF;  // at least 10^40
    if (order < -50) return 0.0f;      // below 10^-50, far under half the least single
    const std::string text = digits + "e" + std::to_string(exponent);
    return std::strtof(text.c_str(), nullptr);
}

// An unsigned whole number in hex digits (no leading zeros) to the nearest single.
float nearest_single_hex(const std::string& hex_digits) {
    if (hex_digits.empty()) return 0.0f;
    if (hex_digits.size() > 32) return HUGE_VALF;  // at least 2^128
    const std::string text = "0x" + hex_digits;
    return std::strtof(text.c_str(), nullptr);
}

// Octal digits (no leading zeros) as hex digits of the same value.
std::string octal_as_hex(const std::string& octal_digits) {
    std::string bits;
    for (char digit : octal_digits) {
        for (int bit = 2; bit >= 0; --bit)
            bits += static_cast<char>('0' + (((digit - '0') >> bit) & 1));
    }
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    std::string hex_digits;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        int nibble = 0;
        for (std::size_t j = i; j < i + 4; ++j) nibble = nibble * 2 + (bits[j] - '0');
        if (!hex_digits.empty() || nibble != 0) hex_digits += "0123456789ABCDEF"[nibble];
    }
    return hex_digits;
}

// "&H1F", "&O17", "&17": the reading position is on the ampersand.
float read_ampersand_number(Reader& reader) {
    ++reader.pos;
    int base = 8;
    if (reader.here() == 'H' || reader.here() == 'h') {
        base = 16;
        ++reader.pos;
    } else if (reader.here() == 'O' || reader.here() == 'o') {
        ++reader.pos;
    }
    std::string digits;  // leading zeros dropped
    for (int digit = hex_value(reader.here()); digit >= 0 && digit < base;
         digit = hex_value(reader.here())) {
        if (!digits.empty() || digit != 0) digits += reader.text[reader.pos];
        ++reader.pos;
    }
    if (is_type_mark(reader.here())) ++reader.pos;
    if (base == 8) {
        if (digits.size() > 43) return FLT_MAX;  // at least 8^43 = 2^129
        digits = octal_as_hex(digits);
    }
    return finish(nearest_single_hex(digits), false);
}

// A decimal number after its sign.
float read_decimal_number(Reader& reader, bool negative) {
    std::string digits;  // significant digits, leading zeros dropped
    bool had_digit = false;
    bool had_point = false;
    bool dropped_nonzero = false;
    std::int64_t scale = 0;  // the value is digits * 10^(scale + exponent)
    int c = reader.next();
    for (;; c = reader.next()) {
        if (is_digit(c)) {
            had_digit = true;
            if (digits.empty() && c == '0') {
                if (had_point) --scale;
            } else if (digits.size() < kept_digits) {
                digits += static_cast<char>(c);
                if (had_point) --scale;
            } else {
                dropped_nonzero = dropped_nonzero || c != '0';
                if (!had_point) ++scale;
            }
        } else if (c == '.' && !had_point) {
            had_point = true;
        } else {
            break;
        }
        ++reader.pos;
    }
    std::int64_t exponent = 0;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        ++reader.pos;
        c = reader.next();
        bool exponent_negative = false;
        if (c == '+' || c == '-') {
            exponent_negative = c == '-';
            ++reader.pos;
            c = reader.next();
        }
        for (; is_digit(c); c = reader.next()) {
            if (exponent < 1000000000) exponent = exponent * 10 + (c - '0');
            ++reader.pos;
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (had_digit && is_type_mark(c)) ++reader.pos;
    if (dropped_nonzero) {  // stands for the dropped tail, which lies strictly inside
        digits += '1';
        --scale;
    }
    return finish(nearest_single(digits, scale + exponent), negative);
}

// The number at the reading position (the leading blanks already skipped).
float read_number(Reader& reader) {
    int c = reader.next();
    if (c == '&') return read_ampersand_number(reader);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++reader.pos;
    }
    return read_decimal_number(reader, negative);
}

}  // namespace

float parse_number(std::string_view text) {
    Reader reader{text};
    if (text.size() > number_window) {
        reader.skip_leading_blanks();
        reader = Reader{text.substr(reader.pos, number_window)};
    }
    reader.skip_leading_blanks();
    return read_number(reader);
}

std::optional<float> number_field(std::string_view entry) {
    Reader reader{entry};
    reader.skip_leading_blanks();
    const float value = read_number(reader);
    reader.skip_leading_blanks();
    if (reader.pos != entry.size()) return std::nullopt;
    return value;
}

std::optional<std::string> text_field(std::string_view entry) {
    Reader reader{entry};
    reader.skip_leading_blanks();
    std::string field;
    if (reader.here() == '"') {
        const std::size_t close = entry.find('"', reader.pos + 1);
        const std::size_t end = close == std::string_view::npos ? entry.size() : close;
        field = entry.substr(reader.pos + 1, end - reader.pos - 1);
        reader.pos = close == std::string_view::npos ? entry.size() : close + 1;
    } else {
        const std::size_t comma = entry.find(',', reader.pos);
        const std::size_t end = comma == std::string_view::npos ? entry.size() : comma;
        field = entry.substr(reader.pos, end - reader.pos);
        while (!field.empty() && field.back() == ' ') field.pop_back();
        reader.pos = end;
    }
    reader.skip_leading_blanks();
    if (reader.pos != entry.size()) return std::nullopt;
    return field;
}

}  // namespace x7
