// Reads one number from the start of a typed line.
#include "text/number_parse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/messages.h"

namespace text {

namespace {

// Digits after this many significant ones are dropped without rounding; they still count for
// the magnitude.
constexpr int most_significant_digits = 18;

// Exponent digits are gathered up to this size; anything larger is far outside every range.
constexpr int exponent_ceiling = 100000;

// Powers of ten up to this one are exact in extended precision (5^27 < 2^64).
constexpr int largest_exact_power = 27;

// A value of fewer than this many decimal places before its point, 10^-350 and below, rounds
// to 0 in double precision; it is never scaled, so no extended-range power is needed.
constexpr int smallest_magnitude = -350;

// 10^309 exceeds the largest double, so a magnitude of 310 places or more is "Overflow"
// without scaling.
constexpr int largest_magnitude = 309;

// Halfway between the largest float and 2^128: doubles from here on round to infinity.
constexpr double float_overflow_threshold = 0x1.ffffffp+127;

// Blanks between the items of the line (before and after the number).
bool is_outer_blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Blanks that a decimal number may hold anywhere inside it: "7 97" is 797.
bool is_inner_blank(unsigned char c) {
    return is_outer_blank(c) || c == '\r';
}

bool is_decimal_digit(int c) {
    return c >= '0' && c <= '9';
}

// The value of c as a digit of base 8 or 16, or -1.
int digit_value(unsigned char c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    }
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

long double power_of_ten(int exponent) {
    if (exponent <= largest_exact_power) {
        long double power = 1.0L;
        for (int i = 0; i < exponent; ++i) {
            power *= 10.0L;
        }
        return power;
    }
    return std::pow(10.0L, static_cast<long double>(exponent));
}

// A number read up to its type character: the value with its sign, whether it was written as
// a whole number, and where reading stopped.
struct ScannedNumber {
    double value = 0.0;
    bool whole = true;
    std::size_t end = 0;
    std::string_view failure;
};

// "&H1F", "&O17", "&17", each with an optional sign after the prefix; no blanks inside.
ScannedNumber scan_based_integer(std::string_view line, std::size_t i) {
    ScannedNumber scanned;
    ++i;  // the "&"
    unsigned base = 8;
    if (i < line.size() && (line[i] == 'H' || line[i] == 'h')) {
        base = 16;
        ++i;
    } else if (i < line.size() && (line[i] == 'O' || line[i] == 'o')) {
        ++i;
    }
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    std::uint32_t accumulated = 0;
    constexpr std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();
    for (; i < line.size(); ++i) {
        const int digit = digit_value(static_cast<unsigned char>(line[i]), base);
        if (digit < 0) {
            break;
        }
        if (accumulated > (largest - static_cast<std::uint32_t>(digit)) / base) {
            scanned.failure = message::overflow;  // digits that do not fit 32 bits
            return scanned;
        }
        accumulated = accumulated * base + static_cast<std::uint32_t>(digit);
    }
    if (negative) {
        accumulated = 0u - accumulated;
    }
    auto result = static_cast<std::int32_t>(accumulated);
    if (result >= 0 && result <= 0xFFFF) {
        result = static_cast<std::int16_t>(result);  // &HFFFF is -1, &H8000 is -32768
    }
    scanned.value = static_cast<double>(result);
    scanned.end = i;
    return scanned;
}

// Sign, digits, point and more digits, exponent; blanks anywhere inside are ignored.
ScannedNumber scan_decimal(std::string_view line, std::size_t i) {
    ScannedNumber scanned;
    // The next character that is not an inner blank, or -1 at the end of the line.
    auto peek = [&]() -> int {
        while (i < line.size() && is_inner_blank(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        return i < line.size() ? static_cast<unsigned char>(line[i]) : -1;
    };

    bool negative = false;
    if (int c = peek(); c == '+' || c == '-') {
        negative = c == '-';
        ++i;
    }

    // The magnitude is mantissa * 10^scale; the mantissa holds the significant digits kept.
    std::uint64_t mantissa = 0;
    int kept_digits = 0;
    int scale = 0;
    enum class Part { whole, fraction };
    auto take_digit = [&](int digit, Part part) {
        if (mantissa == 0 && digit == 0) {
            if (part == Part::fraction) {
                --scale;  // a leading zero of the fraction only moves the point
            }
        } else if (kept_digits < most_significant_digits) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(digit);
            ++kept_digits;
            if (part == Part::fraction) {
                --scale;
            }
        } else if (part == Part::whole) {
            ++scale;  // dropped, but it still makes the number ten times larger
        }
    };

    for (int c = peek(); is_decimal_digit(c); c = peek()) {
        take_digit(c - '0', Part::whole);
        ++i;
    }
    if (peek() == '.') {
        scanned.whole = false;
        ++i;
        for (int c = peek(); is_decimal_digit(c); c = peek()) {
            take_digit(c - '0', Part::fraction);
            ++i;
        }
    }
    if (int c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        scanned.whole = false;
        ++i;
        bool exponent_negative = false;
        if (int sign = peek(); sign == '+' || sign == '-') {
            exponent_negative = sign == '-';
            ++i;
        }
        int exponent = 0;  // "E" with no digits is exponent 0
        for (int digit = peek(); is_decimal_digit(digit); digit = peek()) {
            exponent = std::min(exponent * 10 + (digit - '0'), exponent_ceiling);
            ++i;
        }
        scale += exponent_negative ? -exponent : exponent;
    }
    peek();  // blanks before a type character belong to the number
    scanned.end = i;

    if (mantissa == 0) {
        scanned.value = negative ? -0.0 : 0.0;
        return scanned;
    }
    // The value lies in [10^(places - 1), 10^places).
    const int places = kept_digits + scale;
    if (places > largest_magnitude) {
        scanned.failure = message::overflow;
        return scanned;
    }
    double magnitude = 0.0;
    if (places >= smallest_magnitude) {
        long double extended = static_cast<long double>(mantissa);
        if (scale >= 0) {
            extended *= power_of_ten(scale);
        } else {
            extended /= power_of_ten(-scale);
        }
        if (extended >= static_cast<long double>(DBL_MAX)) {
            scanned.failure = message::overflow;
            return scanned;
        }
        magnitude = static_cast<double>(extended);
    }
    scanned.value = negative ? -magnitude : magnitude;
    return scanned;
}

// Checks and consumes a type character right after the number: "!" and "#" change nothing,
// "%" wants a whole number of 16 bits, "&" one of 32 bits. Returns the failure, if any.
std::string_view take_type_character(std::string_view line, ScannedNumber& scanned) {
    if (scanned.end >= line.size()) {
        return {};
    }
    const char type = line[scanned.end];
    bool fits = true;
    if (type == '%') {
        fits = scanned.whole && scanned.value >= -32768.0 && scanned.value <= 32767.0;
    } else if (type == '&') {
        fits = scanned.whole && scanned.value >= -2147483648.0 && scanned.value <= 2147483647.0;
    } else if (type != '!' && type != '#') {
        return {};  // not a type character: left for the caller's check
    }
    ++scanned.end;
    return fits ? std::string_view{} : message::type_mismatch;
}

}  // namespace

ParsedNumber parse_number(std::string_view line) {
    ParsedNumber parsed;
    std::size_t i = 0;
    while (i < line.size() && is_outer_blank(static_cast<unsigned char>(line[i]))) {
        ++i;
    }
    ScannedNumber scanned =
        i < line.size() && line[i] == '&' ? scan_based_integer(line, i) : scan_decimal(line, i);
    if (!scanned.failure.empty()) {
        parsed.failure = scanned.failure;
        return parsed;
    }
    if (auto failure = take_type_character(line, scanned); !failure.empty()) {
        parsed.failure = failure;
        return parsed;
    }
    if (std::fabs(scanned.value) >= float_overflow_threshold) {
        parsed.failure = message::overflow;
        return parsed;
    }
    parsed.value = static_cast<float>(scanned.value);
    i = scanned.end;
    while (i < line.size() && is_outer_blank(static_cast<unsigned char>(line[i]))) {
        ++i;
    }
    parsed.next = i;
    return parsed;
}

}  // namespace text
