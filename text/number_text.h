// Decimal digits of single-precision values, and the two ways the screen shows them: the plain
// number text and the numeric field of a format such as "####.#    ".
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "text/short_text.h"

namespace text {

// A value as sign, digit string D and power of ten e of the last digit: magnitude = D * 10^e.
// D has at most 16 digits, no trailing zeros, and no leading zero unless the value is 0
// (then D = "0" and e = 0, and the value counts as positive).
struct DecimalExpansion {
    bool negative = false;
    std::array<char, 16> digits{};  // '0'..'9'
    int digit_count = 1;
    int exponent = 0;
    std::string_view digit_view() const {
        return {digits.data(), static_cast<std::size_t>(digit_count)};
    }
};

// The exact value rounded half up at its 16th significant digit. Finite values only: the
// others give zero (number_text and format_value show them as words instead).
DecimalExpansion decimal_expansion(float value);

// Cuts the digits to keep_digits significant digits, halves going away from zero, then drops
// trailing zeros. keep_digits of 0 gives "1" or "0"; below 0 nothing changes.
void cut_digits(DecimalExpansion& expansion, int keep_digits);

// The plain number text: sign character (blank or "-") and the digits, in fixed or exponent
// form, without the trailing blank that write_number adds: 1 gives " 1", -0.5 gives "-.5".
ShortText number_text(float value);

// A format split around its numeric field, with the field filled for one value.
struct FormattedValue {
    std::string_view before_field;  // literal characters of the format before the field
    ShortText field;                // the field's text, "%" forms included
    std::string_view after_field;   // literal characters after the field
};

// Fills the numeric field of format with value. nullopt when the format has no numeric field or
// a field 25 or more characters wide: the caller reports "Illegal function call".
std::optional<FormattedValue> format_value(std::string_view format, float value);

}  // namespace text
