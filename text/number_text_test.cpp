// Tests of the decimal digits of floats, the number text and the numeric field of a format.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

namespace text {
namespace {

// Builds an expansion by hand, so that cut_digits can be tested apart from decimal_expansion:
// "123445" with exponent -1 stands for 12344.5. The loop does not check the array's bounds, so
// digits may hold at most 16 characters. The sign stays positive.
DecimalExpansion expansion_of(std::string_view digits, int exponent) {
    DecimalExpansion expansion;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        expansion.digits[i] = digits[i];
    }
    expansion.digit_count = static_cast<int>(digits.size());
    expansion.exponent = exponent;
    return expansion;
}

// Gives the field's text without the literals around it. It is copied into a string because
// formatted ends with this function, and a refused format becomes a readable mismatch instead of a
// read from an empty optional.
std::string field_of(std::string_view format, float value) {
    const std::optional<FormattedValue> formatted = format_value(format, value);
    if (!formatted) {
        return "<no field>";
    }
    return std::string(formatted->field.view());
}

TEST(DecimalExpansionTest, ExactValueRoundedHalfUpAtSixteenDigits) {
    struct Case {
        float value;
        bool negative;
        std::string_view digits;
        int exponent;
    };
    // The exponent belongs to the last digit kept, not the first. 1e10f starts as "1" and fifteen
    // zeros with exponent 10 - 15 = -5; dropping the zeros raises it by 15 to 10.
    const Case cases[] = {
        {0.0f, false, "0", 0},
        {-0.0f, false, "0", 0},  // zero is always positive
        {1.0f, false, "1", 0},
        {0.35f, false, "3499999940395355", -16},
        {4.99985f, false, "4999849796295166", -15},
        {23.45f, false, "2345000076293945", -14},
        {0.1f, false, "1000000014901161", -16},
        // 999.94000244140625: the 17th digit is a 5 followed by nothing, so the 16th goes up
        // (to the even neighbour it would stay 2).
        {-999.94f, true, "9999400024414063", -13},
        {16777216.0f, false, "16777216", 0},
        {1e10f, false, "1", 10},
        // The largest float, 340282346638528859811704183484516925440.
        {std::numeric_limits<float>::max(), false, "3402823466385289", 23},
        // The smallest subnormal, 2^-149, whose exact value has 105 significant digits.
        {std::numeric_limits<float>::denorm_min(), false, "1401298464324817", -60},
        {-std::numeric_limits<float>::denorm_min(), true, "1401298464324817", -60},
    };
    for (const Case& c : cases) {
        const DecimalExpansion expansion = decimal_expansion(c.value);
        EXPECT_EQ(expansion.negative, c.negative) << c.value;
        // Digits and exponent are compared separately, so an expansion left with trailing zeros
        // fails even when its magnitude is right: "10" with exponent 0 is not accepted for "1"
        // with exponent 1.
        EXPECT_EQ(expansion.digit_view(), c.digits) << c.value;
        EXPECT_EQ(expansion.exponent, c.exponent) << c.value;
    }
}

TEST(DecimalCutTest, HalvesGoAwayFromZeroWithCarries) {
    struct Case {
        std::string_view digits;
        int exponent;
        // Counts digits from the first one, not decimals. fill_field derives it as digit count +
        // exponent + decimals, so 0.25 ("25", -2) to one decimal keeps 2 - 2 + 1 = 1 digit. A
        // value below a tenth shown without decimals can make it negative.
        int keep_digits;
        std::string_view cut;
        int cut_exponent;
    };
    // In the "19995" row the cut first moves the exponent from -2 to -1. The three kept 9s then
    // go, each adding 1, and the leading 1 grows to 2: 199.95 becomes "2" with exponent 2, that is
    // 200.
    const Case cases[] = {
        {"123445", -1, 5, "12345", 0},  // 12344.5 to no decimals
        {"25", -2, 1, "3", -1},         // 0.25 to one decimal
        {"3499999940395355", -16, 1, "3", -1},
        {"1204", -4, 3, "12", -2},  // the kept zero goes
        {"1205", -4, 3, "121", -3},
        {"19995", -2, 4, "2", 2},   // carry through the 9s
        {"9995", 0, 3, "1", 4},     // all 9s: a single 1
        {"99949", 0, 3, "999", 2},  // a 4 decides, the 9 after it does not
        {"5", -1, 0, "1", 0},       // nothing kept: 1 or 0
        {"49", -2, 0, "0", 0},
        {"1234", -2, 4, "1234", -2},  // as many digits as there are: unchanged
        {"1234", -2, 9, "1234", -2},
        {"1234", -2, -1, "1234", -2},
    };
    for (const Case& c : cases) {
        // cut_digits changes its argument in place, so a fresh expansion is built for each row.
        DecimalExpansion expansion = expansion_of(c.digits, c.exponent);
        cut_digits(expansion, c.keep_digits);
        EXPECT_EQ(expansion.digit_view(), c.cut) << c.digits << " to " << c.keep_digits;
        EXPECT_EQ(expansion.exponent, c.cut_exponent) << c.digits << " to " << c.keep_digits;
    }
}

TEST(NumberTextTest, SignDigitsAndForm) {
    struct Case {
        float value;
        std::string_view text;  // as write_number shows it, trailing blank included
    };
    // Cutting to 7 digits comes before the choice of form. 1234567.5 becomes 1234568 with exponent
    // 0 and stays fixed, while 12345678 becomes 1234568 with exponent 1, needs 8 places and turns
    // to exponent form. At the small end the last digit's exponent decides: -7 for 0.0000001 is
    // still fixed, -8 for 0.00000012 is not.
    const Case cases[] = {
        {1.0f, " 1 "},
        {0.0f, " 0 "},
        {-3.0f, "-3 "},
        {0.5f, " .5 "},
        {-0.5f, "-.5 "},
        {100.0f, " 100 "},
        {23.45f, " 23.45 "},
        {2.0f / 3.0f, " .6666667 "},
        {1234567.5f, " 1234568 "},
        {12345678.0f, " 1.234568E+07 "},
        {10000000.0f, " 1E+07 "},
        {0.0000001f, " .0000001 "},
        {0.00000012f, " 1.2E-07 "},
        // Beyond the common cases: negative zero, the fixed form's edges, both float limits.
        {-0.0f, " 0 "},
        {9999999.0f, " 9999999 "},
        {-0.001f, "-.001 "},
        {-1.5e-10f, "-1.5E-10 "},
        {std::numeric_limits<float>::max(), " 3.402823E+38 "},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
    };
    for (const Case& c : cases) {
        std::string_view expected = c.text;
        // number_text leaves out the trailing blank, so the last character of the expected text is
        // taken off. A row written without that blank would lose a digit here.
        expected.remove_suffix(1);
        EXPECT_EQ(number_text(c.value).view(), expected) << c.value;
    }
}

TEST(FormatValueTest, ProgramFormats) {
    struct Case {
        float value;
        std::string_view temperature;  // "####.#    "
        std::string_view count;        // "#####"
        std::string_view volts;        // "##.####"
    };
    // The stored float decides the rounding, not the literal: 0.25 is an exact half and goes up to
    // 0.3, but 0.35f is held as 0.34999999... and goes down to 0.3. The width is checked after the
    // cut, with the minus sign counted, so -999.94 in "#####" becomes -1000 and just fits its five
    // positions.
    const Case cases[] = {
        {23.45f, "  23.5", "   23", "23.4500"},
        {-5.0f, "  -5.0", "   -5", "-5.0000"},
        {0.0f, "   0.0", "    0", " 0.0000"},
        {0.5f, "   0.5", "    1", " 0.5000"},
        {-0.5f, "  -0.5", "   -1", "-0.5000"},
        {-0.04f, "  -0.0", "   -0", "-0.0400"},
        {0.25f, "   0.3", "    0", " 0.2500"},
        {0.35f, "   0.3", "    0", " 0.3500"},
        {2.5f, "   2.5", "    3", " 2.5000"},
        {4.99985f, "   5.0", "    5", " 4.9998"},
        {-4.99997f, "  -5.0", "   -5", "-5.0000"},
        {12344.5f, "%12344.5", "12345", "%12344.5000"},
        {32767.5f, "%32767.5", "32768", "%32767.5000"},
        {-999.94f, "-999.9", "-1000", "%-999.9400"},
        {-1965.6f, "%-1965.6", "-1966", "%-1965.6000"},
        {9999.96f, "%10000.0", "10000", "%9999.9600"},
        // Far too wide for the field: the exponent form.
        {1500000000.0f, "% 150.0E+07", "% 1500E+06", "% 1.5000E+09"},
        {-1500000000.0f, "%-150.0E+07", "%-1500E+06", "%-1.5000E+09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field_of("####.#    ", c.value), c.temperature) << c.value;
        EXPECT_EQ(field_of("#####", c.value), c.count) << c.value;
        EXPECT_EQ(field_of("##.####", c.value), c.volts) << c.value;
    }
}

TEST(FormatValueTest, BetweenSpilledDigitsAndExponentForm) {
    struct Case {
        std::string_view format;
        float value;
        std::string_view field;
    };
    // The minus sign counts as a position: -12345.5 needs 6 where "##.####" has 2, exactly four
    // more. For 1234567 the field shows 1 + 4 digits, so the value is cut to 12346 with exponent
    // 2, and the four fraction digits bring the shown power to 6.
    const Case cases[] = {
        // Four positions more than the field has still show every digit.
        {"##.####", 123456.0f, "%123456.0000"},
        {"##.####", -12345.5f, "%-12345.5000"},
        {"####.#", 12345678.0f, "%12345678.0"},
        // Five more: the exponent form, cut to the digits it shows.
        {"##.####", 1234567.0f, "% 1.2346E+06"},
        {"##.####", -123456.5f, "%-1.2346E+05"},
        {"##.####", 9999999.0f, "% 1.0000E+07"},
        {"####.#", 123456789.0f, "% 123.5E+06"},  // held as 123456792
        {"#####", 1e10f, "% 1000E+07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field_of(c.format, c.value), c.field) << c.format << " " << c.value;
    }
}

TEST(FormatValueTest, LiteralsAroundTheFieldAreViewsIntoTheFormat) {
    const std::string_view temperature_format = "####.#    ";
    const std::optional<FormattedValue> temperature = format_value(temperature_format, 12345.6f);
    ASSERT_TRUE(temperature.has_value());
    EXPECT_EQ(temperature->before_field, "");
    EXPECT_EQ(temperature->field.view(), "%12345.6");
    EXPECT_EQ(temperature->after_field, "    ");
    // Comparing pointers proves that the literal is a view into the format and not a copy, so the
    // format's characters must outlive the result. The offset 6 is the length of "####.#".
    EXPECT_EQ(temperature->after_field.data(), temperature_format.data() + 6);

    const std::string_view labelled = "T=###.## C #";
    const std::optional<FormattedValue> reading = format_value(labelled, -2.345f);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->before_field, "T=");
    EXPECT_EQ(reading->before_field.data(), labelled.data());
    EXPECT_EQ(reading->field.view(), " -2.35");  // -2.3450000286102295 cut up
    EXPECT_EQ(reading->after_field, " C #");     // a second field is only literal text
}

// A point directly after the "#" run belongs to the field even with no "#" behind it, and is
// shown. The value is cut to a whole number, and -0.25 keeps its sign although it cuts to zero.
TEST(FormatValueTest, PointWithoutFractionDigits) {
    EXPECT_EQ(field_of("###.", 2.5f), "  3.");
    EXPECT_EQ(field_of("###.", -0.25f), " -0.");
}

TEST(FormatValueTest, MissingOrTooWideFieldIsRefused) {
    EXPECT_FALSE(format_value("", 1.0f).has_value());
    EXPECT_FALSE(format_value("Volts", 1.0f).has_value());
    EXPECT_FALSE(format_value(". ", 1.0f).has_value());
    EXPECT_FALSE(format_value(std::string(25, '#'), 1.0f).has_value());
    // The point counts towards the width: 12 + 1 + 12 is one more than the widest field allowed.
    EXPECT_FALSE(format_value("############.############", 1.0f).has_value());  // 25 wide

    EXPECT_EQ(field_of(std::string(24, '#'), 1.0f), std::string(23, ' ') + "1");
    // This field is exactly 24 wide. Fraction places past the value's own digits are filled with
    // zeros, and one of the 11 positions before the point takes the leading zero, leaving 10
    // blanks.
    EXPECT_EQ(field_of("###########.############", 0.5f), "          0.500000000000");
}

// Both functions must catch these values before calling decimal_expansion, which would turn them
// into a plain zero. The word is not padded to the field's width, and a NaN shows no minus
// whatever its sign bit.
TEST(FormatValueTest, NonFiniteValuesShowAsMarkedWords) {
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(field_of("####.#", infinity), "%INF");
    EXPECT_EQ(field_of("####.#", -infinity), "%-INF");
    EXPECT_EQ(field_of("####.#", nan), "%NAN");
    EXPECT_EQ(number_text(-infinity).view(), "-INF");
    EXPECT_EQ(number_text(nan).view(), " NAN");
}

}  // namespace
}  // namespace text
