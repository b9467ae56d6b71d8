// Redirected standard input: where its lines end, and the key poll's bytes after a line.
#include "keys/redirected_input_key_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/testing/scripted_input.h"
#include "screen/testing/counting_view.h"

namespace keys {
namespace {

// Collects the typed characters of one line.
class TypedLine final : public LineEntry {
  public:
    bool take_keystroke(Keystroke) override { return false; }
    void before_key_wait() override {}
    void after_key_wait() override {}
    void type_character(std::uint8_t character) override {
        text.push_back(static_cast<char>(character));
    }
    std::string text;
};

struct InputFixture {
    explicit InputFixture(std::string_view input) { streams.feed_input(input); }
    testing::ScriptedInput streams;
    screen::testing::CountingView view;
    RedirectedInputKeySource keys{streams, view};
};

TEST(RedirectedInputLines, EndAtCrAtLfAndAtCrLfTakenTogether) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> lines;  // the lines that ended
        std::string unfinished;          // what was typed when input ended
    };
    const Case cases[] = {
        {"CR", "797\r12\r", {"797", "12"}, ""},
        {"LF", "797\n12\n", {"797", "12"}, ""},
        {"CR LF is one line end", "797\r\n12\r\n", {"797", "12"}, ""},
        {"LF CR is two", "797\n\r12\n", {"797", "", "12"}, ""},
        {"blank lines", "\n\r\n\r\r\n797\n", {"", "", "", "", "797"}, ""},
        {"CR CR LF", "797\r\r\n", {"797", ""}, ""},
        {"end of input mid-line", "797\n12", {"797"}, "12"},
        {"nothing at all", "", {}, ""},
        {"other bytes dropped", "7\x01 9\t7\x7f\xff\x1b\n", {"7 97"}, ""},
    };
    for (const Case& c : cases) {
        InputFixture f(c.input);
        std::vector<std::string> lines;
        std::string unfinished;
        for (;;) {
            TypedLine line;
            if (f.keys.feed_line(line) == LineFeedEnd::input_ended) {
                unfinished = line.text;
                break;
            }
            lines.push_back(line.text);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(unfinished, c.unfinished) << c.name;
    }
}

// The key poll after a line: the LF that completes a CR LF is part of the line end; any other
// byte, a lone LF included, is a key as before.
TEST(RedirectedInputLines, TheKeyPollAfterALineSeesTheBytesBeyondItsEnd) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<int> keys;  // the poll's one-byte keys until input ends
    };
    const Case cases[] = {
        {"CR", "797\r", {}},
        {"CR LF", "797\r\n", {}},
        {"CR then a key", "797\rq", {'q'}},
        {"CR LF then a key", "797\r\nq", {'q'}},
        {"LF", "797\nq", {'q'}},
        {"LF LF", "797\n\n", {10}},
        {"CR LF LF", "797\r\n\n", {10}},
        {"CR CR", "797\r\r", {13}},
    };
    for (const Case& c : cases) {
        InputFixture f(c.input);
        TypedLine line;
        ASSERT_EQ(f.keys.feed_line(line), LineFeedEnd::line_ended) << c.name;
        EXPECT_EQ(line.text, "797") << c.name;
        std::vector<int> keys;
        while (std::optional<KeyText> key = f.keys.poll()) {
            ASSERT_EQ(key->size(), 1u) << c.name;
            keys.push_back((*key)[0]);
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

}  // namespace
}  // namespace keys
