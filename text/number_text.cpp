// Decimal digits of single-precision values, the plain number text and the numeric field.
#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace text {

namespace {

// Significant digits kept in a decimal expansion.
constexpr int expansion_digits = 16;

// Every float is exact as a double, and its exact decimal value has at most 112 significant
// digits (a 24-bit significand times 5^149 at the bottom of the subnormal range), so 112
// digits after the first give the value exactly and to_chars never rounds.
constexpr int exact_precision = 112;

// "d." + 112 digits + "e-45" and some room.
constexpr std::size_t scientific_capacity = 2 + exact_precision + 8;

// A numeric field may be at most this many characters wide, point included.
constexpr int widest_field = 24;

// A value needing more than this many extra positions before the point is shown in exponent
// form instead of with all its digits.
constexpr int most_extra_positions = 4;

// The number text shows at most 7 significant digits, in fixed form while the power of ten
// stays within 7 places.
constexpr int number_text_digits = 7;

bool is_zero(const DecimalExpansion& expansion) {
    return expansion.digit_count == 1 && expansion.digits[0] == '0';
}

// The digit at index i of D counted from its first digit; outside D the digits are zeros.
char digit_at(const DecimalExpansion& expansion, int index) {
    if (index < 0 || index >= expansion.digit_count) {
        return '0';
    }
    return expansion.digits[static_cast<std::size_t>(index)];
}

void drop_trailing_zeros(DecimalExpansion& expansion) {
    while (expansion.digit_count > 1 &&
           expansion.digits[static_cast<std::size_t>(expansion.digit_count - 1)] == '0') {
        --expansion.digit_count;
        ++expansion.exponent;
    }
}

void append_exponent(ShortText& text, int exponent) {
    text.push_back('E');
    text.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude >= 100) {
        text.push_back(static_cast<char>('0' + magnitude / 100));
    }
    text.push_back(static_cast<char>('0' + magnitude / 10 % 10));
    text.push_back(static_cast<char>('0' + magnitude % 10));
}

// The programs never show infinities or NaNs; should one arrive, it shows as a short word that
// cannot be read as a number.
std::string_view non_finite_word(float value) {
    return std::isnan(value) ? "NAN" : "INF";
}

bool shows_minus(float value) {
    return std::signbit(value) && !std::isnan(value);
}

struct FieldShape {
    int before_point = 0;  // n
    bool has_point = false;
    int after_point = 0;  // m
};

struct FieldPlace {
    std::size_t start = 0;
    std::size_t length = 0;
    FieldShape shape;
};

// The first run of "#", with an optional "." and further "#" after it.
std::optional<FieldPlace> find_field(std::string_view format) {
    FieldPlace place;
    place.start = format.find('#');
    if (place.start == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t i = place.start;
    while (i < format.size() && format[i] == '#') {
        ++place.shape.before_point;
        ++i;
    }
    if (i < format.size() && format[i] == '.') {
        place.shape.has_point = true;
        ++i;
        while (i < format.size() && format[i] == '#') {
            ++place.shape.after_point;
            ++i;
        }
    }
    place.length = i - place.start;
    if (place.length > static_cast<std::size_t>(widest_field)) {
        return std::nullopt;
    }
    return place;
}

// The point and the m fraction digits of a value with int_digits digits before the point.
void append_fraction(ShortText& text, const DecimalExpansion& expansion, int int_digits,
                     FieldShape shape) {
    if (!shape.has_point) {
        return;
    }
    text.push_back('.');
    for (int j = 0; j < shape.after_point; ++j) {
        text.push_back(digit_at(expansion, int_digits + j));
    }
}

void append_integer_digits(ShortText& text, const DecimalExpansion& expansion, int int_digits) {
    for (int i = 0; i < int_digits; ++i) {
        text.push_back(digit_at(expansion, i));
    }
}

// A value far too wide for its field: "%", a sign position, the leading digits in the n - 1
// positions before the point, the fraction, and the power of ten. A field of a single "#" has
// no position left for a digit; it still shows one, so the text stays a number. The digits
// come already cut at the field's last place and are cut again here; in "####.#", "#####" and
// "##.####" the values that get here have too few fraction bits for the first cut to carry
// into the second.
void append_exponent_field(ShortText& text, DecimalExpansion expansion, bool negative,
                           FieldShape shape) {
    int lead_digits = shape.before_point - 1;
    if (lead_digits + shape.after_point == 0) {
        lead_digits = 1;
    }
    const int shown_digits = lead_digits + shape.after_point;
    cut_digits(expansion, shown_digits);
    // Power of ten of the last shown digit, then of the last digit before the point.
    const int last_digit_exponent = expansion.exponent - (shown_digits - expansion.digit_count);
    const int shown_exponent = last_digit_exponent + shape.after_point;

    text.push_back('%');
    text.push_back(negative ? '-' : ' ');
    append_integer_digits(text, expansion, lead_digits);
    append_fraction(text, expansion, lead_digits, shape);
    append_exponent(text, shown_exponent);
}

ShortText fill_field(FieldShape shape, float value) {
    ShortText text;
    if (!std::isfinite(value)) {
        text.push_back('%');
        if (shows_minus(value)) {
            text.push_back('-');
        }
        text.append(non_finite_word(value));
        return text;
    }

    DecimalExpansion expansion = decimal_expansion(value);
    const bool negative = expansion.negative;  // kept when the value cuts to zero
    const int n = shape.before_point;
    const int keep_digits = expansion.digit_count + expansion.exponent + shape.after_point;
    if (keep_digits >= 0) {
        cut_digits(expansion, keep_digits);
    }
    const int int_digits = is_zero(expansion) ? 0 : expansion.digit_count + expansion.exponent;
    const int needed = std::max(int_digits, 0) + (negative ? 1 : 0);

    if (needed <= n) {
        int blanks = n - needed;
        const bool zero_before_point = int_digits <= 0 && blanks >= 1;
        if (zero_before_point) {
            --blanks;
        }
        for (int i = 0; i < blanks; ++i) {
            text.push_back(' ');
        }
        if (negative) {
            text.push_back('-');
        }
        if (zero_before_point) {
            text.push_back('0');
        }
        append_integer_digits(text, expansion, int_digits);
        append_fraction(text, expansion, int_digits, shape);
    } else if (needed - n <= most_extra_positions) {
        text.push_back('%');
        if (negative) {
            text.push_back('-');
        }
        append_integer_digits(text, expansion, int_digits);
        append_fraction(text, expansion, int_digits, shape);
    } else {
        append_exponent_field(text, expansion, negative, shape);
    }
    return text;
}

}  // namespace

DecimalExpansion decimal_expansion(float value) {
    DecimalExpansion expansion;
    expansion.digits[0] = '0';
    if (!std::isfinite(value) || value == 0.0f) {
        return expansion;
    }
    expansion.negative = std::signbit(value);

    // Exact digits of the magnitude as "d.ddd...e+XX".
    std::array<char, scientific_capacity> text{};
    const double magnitude = std::fabs(static_cast<double>(value));
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                            std::chars_format::scientific, exact_precision);
    if (error != std::errc{}) {
        return expansion;  // cannot happen: the buffer holds the longest text
    }
    const char* e_mark = text.data() + 2 + exact_precision;
    int power = 0;  // power of ten of the first digit
    std::from_chars(e_mark + (e_mark[1] == '+' ? 2 : 1), end, power);

    // Digit i of the exact value: the one before the point, then those after it.
    const auto exact_digit = [&text](int i) {
        return text[static_cast<std::size_t>(i == 0 ? 0 : i + 1)];
    };
    for (int i = 0; i < expansion_digits; ++i) {
        expansion.digits[static_cast<std::size_t>(i)] = exact_digit(i);
    }
    expansion.digit_count = expansion_digits;
    expansion.exponent = power - (expansion_digits - 1);
    // Half a unit of the 16th digit or more raises it: the exact 17th digit decides.
    if (exact_digit(expansion_digits) >= '5') {
        int i = expansion_digits - 1;
        while (i >= 0 && expansion.digits[static_cast<std::size_t>(i)] == '9') {
            expansion.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            expansion.digits[0] = '1';
            expansion.digit_count = 1;
            expansion.exponent = power + 1;
        } else {
            ++expansion.digits[static_cast<std::size_t>(i)];
        }
    }
    drop_trailing_zeros(expansion);
    return expansion;
}

void cut_digits(DecimalExpansion& expansion, int keep_digits) {
    if (keep_digits < 0 || keep_digits >= expansion.digit_count) {
        return;
    }
    const bool raise = expansion.digits[static_cast<std::size_t>(keep_digits)] >= '5';
    expansion.exponent += expansion.digit_count - keep_digits;
    expansion.digit_count = keep_digits;
    if (raise) {
        // Trailing 9s of the kept digits turn to 0 and go; the digit before them grows.
        int i = keep_digits - 1;
        while (i >= 0 && expansion.digits[static_cast<std::size_t>(i)] == '9') {
            --i;
            ++expansion.exponent;
        }
        if (i < 0) {
            expansion.digits[0] = '1';
            expansion.digit_count = 1;
        } else {
            ++expansion.digits[static_cast<std::size_t>(i)];
            expansion.digit_count = i + 1;
        }
    } else if (keep_digits == 0) {
        expansion = DecimalExpansion{};
        expansion.digits[0] = '0';
        return;
    }
    drop_trailing_zeros(expansion);
}

ShortText number_text(float value) {
    ShortText text;
    if (!std::isfinite(value)) {
        text.push_back(shows_minus(value) ? '-' : ' ');
        text.append(non_finite_word(value));
        return text;
    }
    DecimalExpansion expansion = decimal_expansion(value);
    cut_digits(expansion, number_text_digits);
    const int n = expansion.digit_count;
    const int e = expansion.exponent;
    text.push_back(expansion.negative ? '-' : ' ');

    if (std::abs(e) <= number_text_digits && n + e <= number_text_digits) {
        const int int_digits = n + e;
        if (int_digits <= 0) {
            text.push_back('.');
            for (int i = 0; i < -int_digits; ++i) {
                text.push_back('0');
            }
            text.append(expansion.digit_view());
        } else {
            append_integer_digits(text, expansion, int_digits);
            if (int_digits < n) {
                text.push_back('.');
                text.append(expansion.digit_view().substr(static_cast<std::size_t>(int_digits)));
            }
        }
    } else {
        text.push_back(expansion.digits[0]);
        if (n > 1) {
            text.push_back('.');
            text.append(expansion.digit_view().substr(1));
        }
        append_exponent(text, e + n - 1);
    }
    return text;
}

std::optional<FormattedValue> format_value(std::string_view format, float value) {
    const std::optional<FieldPlace> place = find_field(format);
    if (!place) {
        return std::nullopt;
    }
    FormattedValue formatted;
    formatted.before_field = format.substr(0, place->start);
    formatted.field = fill_field(place->shape, value);
    formatted.after_field = format.substr(place->start + place->length);
    return formatted;
}

}  // namespace text
