// Reading a typed line as a number: syntax, bases, type characters, ranges.
#include "text/number_parse.h"

#include <fenv.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "text/messages.h"

namespace text {
namespace {

struct ReadCase {
    std::string_view line;
    float value;
    std::size_t next;  // index of the character after the number, blanks skipped
};

// Bit-exact: the value must be the very float, sign of zero included.
void expect_read(const ReadCase& c) {
    ParsedNumber parsed = parse_number(c.line);
    ASSERT_TRUE(parsed.read()) << '"' << c.line << "\" failed with " << parsed.failure;
    EXPECT_EQ(parsed.value, c.value) << '"' << c.line << '"';
    EXPECT_EQ(std::signbit(parsed.value), std::signbit(c.value)) << '"' << c.line << '"';
    EXPECT_EQ(parsed.next, c.next) << '"' << c.line << '"';
}

TEST(ParseNumber, ReadsNumbersAndStopsAfterThem) {
    const ReadCase cases[] = {
        {"797", 797, 3},
        {"  797  ", 797, 7},
        {"\t797\n", 797, 5},
        {"7 97", 797, 4},
        {"- 5", -5, 3},
        {"+797", 797, 4},
        {"797!", 797, 4},
        {"797#", 797, 4},
        {"797%", 797, 4},
        {"797&", 797, 4},
        {"797 %", 797, 5},  // blanks inside a decimal number are ignored, before its type too
        {"7.97E2", 797, 6},
        {"7.97d2", 797, 6},
        {"7970e-1", 797, 7},
        {"79.7D+1", 797, 7},
        {"7 . 9 7 E 2", 797, 11},
        {"0.000797e6", 797, 10},
        {"1E", 1, 2},  // "E" without digits is exponent 0
        {".5", 0.5f, 2},
        {"-.25", -0.25f, 4},
        {"0.1", 0.1f, 3},
        {"", 0, 0},
        {"   ", 0, 3},
        {"-", -0.0f, 1},
        {".", 0, 1},
        // Not a number: 0, and the caller sees what follows.
        {"abc", 0, 0},
        {"797,1", 797, 3},
        {"797x", 797, 3},
        {"797 x", 797, 4},
        {"5-", 5, 1},
        // More than 18 significant digits: the rest only count for the magnitude.
        {"100000000000000000000000", 1e23f, 24},
        {"0.1234567890123456789", 0.123456789f, 21},
        {"1E38", 1e38f, 4},
        // Halfway between the largest float and 2^128 rounds to infinity; just below does not.
        {"3.4028235677E38", FLT_MAX, 15},
        // Below the float range: denormal, then 0.
        {"1E-45", 0x1p-149f, 5},
        {"1E-50", 0, 5},
        {"1E-400", 0, 6},
        {"-1E-400", -0.0f, 7},
        {"0E99999", 0, 7},
    };
    for (const ReadCase& c : cases) {
        expect_read(c);
    }
}

TEST(ParseNumber, ReadsHexadecimalAndOctalAsSixteenOrThirtyTwoBits) {
    const ReadCase cases[] = {
        {"&H31D", 797, 5},
        {"&h31d", 797, 5},
        {"&O1435", 797, 6},
        {"&o1435", 797, 6},
        {"&1435", 797, 5},
        {"  &H31D  ", 797, 9},
        {"&HFFFF", -1, 6},
        {"&H8000", -32768, 6},
        {"&H7FFF", 32767, 6},
        {"&H10000", 65536, 7},
        {"&HFFFFFFFF", -1, 10},
        {"&H80000000", -2147483648.0f, 10},
        {"&O37777777777", -1, 13},
        {"&H-1", -1, 4},
        {"&H+31D", 797, 6},
        {"&H0000000000031D", 797, 16},  // leading zeros never overflow
        {"&H", 0, 2},
        {"&", 0, 1},
        {"&H31D%", 797, 6},
        {"&HFFFF%", -1, 7},
        {"&H31 D", 49, 5},  // no blanks inside: "D" is what follows
        {"&18", 1, 2},      // 8 is no octal digit
        {"&H1G", 1, 3},
    };
    for (const ReadCase& c : cases) {
        expect_read(c);
    }
}

TEST(ParseNumber, RefusesWithOverflowOrTypeMismatch) {
    struct FailCase {
        std::string_view line;
        std::string_view failure;
    };
    const FailCase cases[] = {
        {"1E39", message::overflow},
        {"1E400", message::overflow},
        {"-1E39", message::overflow},
        {"3.4028235678E38", message::overflow},
        {"1E308", message::overflow},  // fits a double, not a float
        {"1E99999999999", message::overflow},
        {"1000000000000000000000000000000000000000", message::overflow},  // 40 digits
        {"&H100000000", message::overflow},
        {"&O40000000000", message::overflow},
        {"797.5%", message::type_mismatch},
        {"40000%", message::type_mismatch},
        {"32768%", message::type_mismatch},
        {"797.0%", message::type_mismatch},  // a point makes it not whole
        {"7E2%", message::type_mismatch},    // so does an exponent
        {"2147483648&", message::type_mismatch},
        {"1.5&", message::type_mismatch},
        {"&H10000%", message::type_mismatch},
        {"1E39%", message::type_mismatch},  // the type is checked before the float range
        {"1E309%", message::overflow},      // but after the double range
    };
    for (const FailCase& c : cases) {
        ParsedNumber parsed = parse_number(c.line);
        EXPECT_EQ(parsed.failure, c.failure) << '"' << c.line << '"';
    }
    const ReadCase edges[] = {
        {"-32768%", -32768, 7},
        {"32767%", 32767, 6},
        {"2147483647&", 2147483648.0f, 11},
        {"-2147483648&", -2147483648.0f, 12},
    };
    for (const ReadCase& c : edges) {
        expect_read(c);
    }
}

// The programs run with overflow and invalid-operation traps on: reading any line must not
// raise one, or the test process dies of SIGFPE.
TEST(ParseNumber, RaisesNoTrappedExceptionOnHugeOrTinyNumbers) {
    const std::string_view lines[] = {
        "1E39",
        "1E400",
        "1E308",
        "1.7976931348623157E308",
        "1E309",
        "9E-400",
        "1E-45",
        "1E99999999999",
        "-1E-99999999999",
        "3.4028235678E38",
        "&HFFFFFFFFF",
        "4294967296&",
        "1E39%",
        "99999999999999999999999999999999999999999999%",
    };
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    for (std::string_view line : lines) {
        (void)parse_number(line);
    }
    fedisableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    EXPECT_EQ(fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
}

}  // namespace
}  // namespace text
