// User text in messages: escapes for what a terminal would act on, and the cut of long text.
#include "core/quoted_input.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(QuotedInput, EscapesAndQuotes) {
    struct Case {
        std::string_view text;
        std::string quoted;
        std::string escaped;
    };
    const Case cases[] = {
        {"", "\"\"", ""},
        {"--frobnicate", "\"--frobnicate\"", "--frobnicate"},
        {"\x1b[2J", "\"\\x1b[2J\"", "\\x1b[2J"},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\"", "a\\nb\\rc\\td"},
        {std::string_view("\0\x7f", 2), "\"\\x00\\x7f\"", "\\x00\\x7f"},
        {"\xc3\xa9", "\"\\xc3\\xa9\"", "\\xc3\\xa9"},  // UTF-8 too: the message's reader may not be
        {"say \"hi\" \\ ok", "\"say \\\"hi\\\" \\\\ ok\"", "say \"hi\" \\\\ ok"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted_input(c.text), c.quoted) << c.text;
        EXPECT_EQ(escaped_input(c.text), c.escaped) << c.text;
    }
}

TEST(QuotedInput, LongTextIsCutWithAnEllipsis) {
    const std::string forty(40, 'a');
    EXPECT_EQ(quoted_input(forty), "\"" + forty + "\"");  // just fits: not cut
    EXPECT_EQ(quoted_input(forty + "b"), "\"" + forty + "\"...");
    EXPECT_EQ(escaped_input(forty + "b"), forty + "...");
    EXPECT_EQ(quoted_input(std::string(100'000, 'x')), "\"" + std::string(40, 'x') + "\"...");
    // An escape that would pass the limit is left out whole, not cut in two.
    EXPECT_EQ(quoted_input(std::string(38, 'a') + "\x1b"), "\"" + std::string(38, 'a') + "\"...");
    EXPECT_EQ(escaped_input("abc\x1b", 4), "abc...");
}

}  // namespace
}  // namespace core
