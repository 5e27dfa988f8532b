// The number format. Rule: a sign place ("-" or a blank), the exact value rounded to 7
// significant digits with halves away from zero and trailing zeros dropped, then a blank.
// Digits D (n of them) with value D * 10^e stand in fixed form when p = e + n <= 7 and
// e >= -7 (".05", "4500", "123.4"), otherwise in E form ("1.234568E+07", "1E-08").
//   12345665 -> " 1.234567E+07 "     1234.5625 -> " 1234.563 "
// A single is m * 2^k with m below 2^24, so its exact decimal value is an integer of at
// most 112 digits times a power of ten: m * 2^k for k >= 0, m * 5^-k * 10^k for k < 0.
#include "console/number_format.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace x7 {
namespace {

constexpr std::uint32_t limb_base = 1000000000;  // nine decimal digits per limb
constexpr int max_limbs = 14;                    // 2^24 * 5^149 < 10^112 < 10^126

// An unsigned integer in base 10^9, least significant limb first.
struct LimbNumber {
    std::uint32_t limbs[max_limbs] = {};
    int count = 0;

    void multiply(std::uint32_t factor) {  // factor * 10^9 must fit 64 bits
        std::uint64_t carry = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
            limbs[i] = static_cast<std::uint32_t>(product % limb_base);
            carry = product / limb_base;
        }
        while (carry != 0) {
            limbs[count++] = static_cast<std::uint32_t>(carry % limb_base);
            carry /= limb_base;
        }
    }
};

// The decimal digits of a value, most significant first: value = digits * 10^exponent.
struct DecimalDigits {
    char digits[max_limbs * 9] = {};
    int count = 0;
    int exponent = 0;
};

DecimalDigits exact_decimal(std::uint32_t mantissa, int binary_exponent) {
    LimbNumber number;
    number.limbs[0] = mantissa;  // below 2^24, one limb
    number.count = 1;
    DecimalDigits result;
    if (binary_exponent >= 0) {
        for (int left = binary_exponent; left > 0; left -= 29) {
            const int step = left < 29 ? left : 29;
            number.multiply(std::uint32_t{1} << step);
        }
    } else {
        constexpr std::uint32_t five_to_13 = 1220703125;
        int left = -binary_exponent;
        for (; left >= 13; left -= 13) number.multiply(five_to_13);
        std::uint32_t rest = 1;
        for (; left > 0; --left) rest *= 5;
        number.multiply(rest);
        result.exponent = binary_exponent;
    }
    char* out = result.digits;
    for (int i = number.count - 1; i >= 0; --i) {
        char group[9];
        std::uint32_t limb = number.limbs[i];
        for (int d = 8; d >= 0; --d) {
            group[d] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        int first = 0;
        if (out == result.digits) {  // no leading zeros in the top limb
            while (first < 8 && group[first] == '0') ++first;
        }
        for (int d = first; d < 9; ++d) *out++ = group[d];
    }
    result.count = static_cast<int>(out - result.digits);
    return result;
}

// To 7 significant digits, an exact half or more going up, then without trailing zeros.
void round_to_seven(DecimalDigits& value) {
    if (value.count > 7) {
        const bool up = value.digits[7] >= '5';
        value.exponent += value.count - 7;
        value.count = 7;
        if (up) {
            int i = 6;
            while (i >= 0 && value.digits[i] == '9') value.digits[i--] = '0';
            if (i >= 0) {
                ++value.digits[i];
            } else {  // 9999999 carried into 10000000
                value.digits[0] = '1';
                value.count = 1;
                value.exponent += 7;
            }
        }
    }
    while (value.count > 1 && value.digits[value.count - 1] == '0') {
        --value.count;
        ++value.exponent;
    }
}

}  // namespace

std::string format_number(float x) {
    // Whole numbers of up to seven digits, most of what the game prints, read as they are.
    if (std::fabs(x) < 1e7f && x == std::trunc(x)) {
        char text[10];
        char* end = text + sizeof text;
        char* out = end;
        *--out = ' ';
        auto whole = static_cast<std::uint32_t>(std::fabs(x));
        do {
            *--out = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        *--out = x < 0 ? '-' : ' ';  // -0 has a blank
        return std::string(out, end);
    }

    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const int biased = static_cast<int>((bits >> 23) & 0xFFu);
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    int binary_exponent = -149;
    if (biased == 0xFF) {
        // Infinities and NaNs have no decimal value; they print as the largest single,
        // with the sign bit's sign, as an overflowing value reads.
        mantissa = 0xFFFFFFu;
        binary_exponent = 104;
    } else if (biased != 0) {
        mantissa |= 0x800000u;
        binary_exponent = biased - 150;
    }

    std::string item(1, negative && mantissa != 0 ? '-' : ' ');
    DecimalDigits value = exact_decimal(mantissa, binary_exponent);
    if (mantissa == 0) {
        value.count = 1;  // zero is the digit 0
        value.digits[0] = '0';
        value.exponent = 0;
    }
    round_to_seven(value);

    const std::string digits(value.digits, static_cast<std::size_t>(value.count));
    const int n = value.count;
    const int e = value.exponent;
    const int p = e + n;
    if (p <= 7 && e >= -7) {
        if (p <= 0) {
            item += '.';
            item.append(static_cast<std::size_t>(-p), '0');
            item += digits;
        } else if (e >= 0) {
            item += digits;
            item.append(static_cast<std::size_t>(e), '0');
        } else {
            item += digits.substr(0, static_cast<std::size_t>(p));
            item += '.';
            item += digits.substr(static_cast<std::size_t>(p));
        }
    } else {
        item += digits[0];
        if (n > 1) {
            item += '.';
            item += digits.substr(1);
        }
        const int power = p - 1;
        const int magnitude = power < 0 ? -power : power;
        item += power < 0 ? "E-" : "E+";
        if (magnitude < 10) item += '0';
        item += std::to_string(magnitude);
    }
    item += ' ';
    return item;
}

}  // namespace x7
