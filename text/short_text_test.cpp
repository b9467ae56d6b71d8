// The fixed-capacity text: what does not fit is refused whole and said, never cut.
#include "text/short_text.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(FixedText, AnAppendThatDoesNotFitLeavesTheTextAndMarksIt) {
    FixedText<8> text;
    text.append("abcd");
    text.append("efghi");  // one too many
    EXPECT_EQ(text.view(), "abcd");
    EXPECT_TRUE(text.overflowed());
    text.append("efgh");  // still room for these, but the text stays marked
    EXPECT_EQ(text.view(), "abcdefgh");
    EXPECT_TRUE(text.overflowed());
    text.push_back('i');
    EXPECT_EQ(text.view(), "abcdefgh");

    text.clear();
    EXPECT_EQ(text.view(), "");
    EXPECT_FALSE(text.overflowed());
    text.append_decimal(12345678);
    EXPECT_EQ(text.view(), "12345678");
    EXPECT_FALSE(text.overflowed());
}

TEST(FixedText, NumberForms) {
    const struct {
        void (*append)(FixedText<32>&);
        const char* expected;
    } cases[] = {
        {[](FixedText<32>& t) { t.append_decimal(0); }, "0"},
        {[](FixedText<32>& t) { t.append_decimal(4294967295u); }, "4294967295"},
        {[](FixedText<32>& t) { t.append_integer(-2026); }, "-2026"},
        {[](FixedText<32>& t) { t.append_two_digits(7); }, "07"},
        {[](FixedText<32>& t) { t.append_fixed(-0.004, 2); }, "0.00"},
        {[](FixedText<32>& t) { t.append_fixed(1e300, 2); }, ""},  // more than to_chars' room
    };
    for (const auto& c : cases) {
        FixedText<32> text;
        c.append(text);
        EXPECT_EQ(text.view(), c.expected);
    }
}

}  // namespace
}  // namespace text
