// The key poll: key texts, discarded keystrokes, typed-ahead keys and redirected input.
#include "entry/key_poll.h"

#include <gtest/gtest.h>

#include "console/testing/screen_fixture.h"
#include "keys/key_text.h"

namespace entry {
namespace {

using console::testing::ConsoleFixture;
using console::testing::ProcessExited;

// Drives poll_key through a console fixture: a test types keystrokes or feeds redirected input,
// polls, and compares the key text, often checking what is still waiting on the keyboard. A fresh
// fixture in each polling test keeps typed-ahead keys from leaking into the next. The end of the
// program shows up as a thrown ProcessExited, so it can be asserted like any result.
keys::KeyText poll(console::testing::ConsoleFixture& f) {
    return poll_key(f.keys, f.end);
}

struct KeyCase {
    keys::Keystroke key;
    keys::KeyText expected;  // empty: discarded
};

class Classify : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Classify, GivesKeyText) {
    console::testing::ConsoleFixture f;
    f.keyboard.type(GetParam().key);
    EXPECT_EQ(poll(f), GetParam().expected);
    // A discarded keystroke must be used up as well; its empty text alone would not tell it from
    // one left waiting.
    EXPECT_EQ(f.keyboard.waiting(), 0u);
}

// The same second value can give different texts: {'a', 30} is the ordinary 'a', {0, 30} the
// extended 30. The pairs 140 and 141 sit on either side of an edge: the first is accepted, the
// second discarded.
INSTANTIATE_TEST_SUITE_P(
    Keys, Classify,
    ::testing::Values(KeyCase{{27, 1}, keys::KeyText::ordinary(27)},   // Esc
                      KeyCase{{13, 28}, keys::KeyText::ordinary(13)},  // Enter
                      KeyCase{{3, 46}, keys::KeyText::ordinary(3)},    // Ctrl-C
                      KeyCase{{'a', 30}, keys::KeyText::ordinary('a')},
                      KeyCase{{0, 59}, keys::KeyText::extended(59)},    // F1
                      KeyCase{{0, 72}, keys::KeyText::extended(72)},    // Up
                      KeyCase{{224, 73}, keys::KeyText::extended(73)},  // grey PgUp
                      KeyCase{{0, 30}, keys::KeyText::extended(30)},    // Alt-A
                      KeyCase{{0, 133}, keys::KeyText::extended(133)},  // F11
                      KeyCase{{0, 140}, keys::KeyText::extended(140)},  // Alt-F12
                      KeyCase{{0, 0}, keys::KeyText{}},                 // the break key
                      KeyCase{{253, 0}, keys::KeyText{}},               // discarded code
                      KeyCase{{0, 74}, keys::KeyText{}},                // unlisted extended key
                      KeyCase{{0, 141}, keys::KeyText{}}));

TEST(KeyPoll, EmptyWhenNothingWaitsAndOneKeyPerPoll) {
    console::testing::ConsoleFixture f;
    EXPECT_TRUE(poll(f).empty());
    f.keyboard.type_text("abc");
    EXPECT_EQ(poll(f), keys::KeyText::ordinary('a'));
    EXPECT_EQ(poll(f), keys::KeyText::ordinary('b'));
    EXPECT_EQ(poll(f), keys::KeyText::ordinary('c'));
    EXPECT_TRUE(poll(f).empty());
}

TEST(KeyPoll, DiscardedKeystrokesLetTheNextKeyThrough) {
    console::testing::ConsoleFixture f;
    f.keyboard.type(keys::break_keystroke);
    f.keyboard.type({0, 74});
    f.keyboard.type({'x', 45});
    f.keyboard.type({'y', 21});
    // One poll passes over both discarded keystrokes and returns the x, so three of the four typed
    // are gone and only the y waits.
    EXPECT_EQ(poll(f), keys::KeyText::ordinary('x'));
    EXPECT_EQ(f.keyboard.waiting(), 1u);
}

TEST(KeyText, Equality) {
    EXPECT_EQ(keys::KeyText::ordinary(27), keys::KeyText::ordinary(27));
    EXPECT_NE(keys::KeyText::ordinary(0), keys::KeyText::extended(0));
    // Empty text must differ from an ordinary 0, or a zero byte would look like no key at all.
    EXPECT_NE(keys::KeyText{}, keys::KeyText::ordinary(0));
    EXPECT_NE(keys::KeyText::extended(59), keys::KeyText::extended(60));
}

TEST(KeyPoll, RedirectedInputGivesBytesAndEndsAtExhaustion) {
    console::testing::ConsoleFixture f(false, true);
    f.streams.feed_input("q\x1b");
    EXPECT_EQ(poll(f), keys::KeyText::ordinary('q'));
    // The escape byte comes back as a key of its own, 27, with nothing after it.
    EXPECT_EQ(poll(f), keys::KeyText::ordinary(27));
    try {
        // Both bytes are read, so this poll finds the input exhausted and ends the program; FAIL
        // is reached only if it returns.
        poll(f);
        FAIL() << "exhausted input must end the program";
    } catch (const console::testing::ProcessExited& exited) {
        EXPECT_EQ(exited.exit_code, 0);
    }
}

}  // namespace
}  // namespace entry
