// Tests of the key decoder: a table of terminal bytes to PC keystrokes, and the Esc timeout.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace terminal {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<keys::Keystroke>;

// What xterm's terminfo entry holds (in keypad-transmit mode).
const TerminfoKeys xterm_terminfo = {
    {"kf1", "\x1bOP"},      {"kf2", "\x1bOQ"},      {"kf5", "\x1b[15~"},    {"kf10", "\x1b[21~"},
    {"kf11", "\x1b[23~"},   {"kf12", "\x1b[24~"},   {"kf13", "\x1b[1;2P"},  {"kf25", "\x1b[1;5P"},
    {"kf49", "\x1b[1;3P"},  {"kcuu1", "\x1bOA"},    {"kcud1", "\x1bOB"},    {"kcub1", "\x1bOD"},
    {"kcuf1", "\x1bOC"},    {"khome", "\x1bOH"},    {"kend", "\x1bOF"},     {"kpp", "\x1b[5~"},
    {"knp", "\x1b[6~"},     {"kich1", "\x1b[2~"},   {"kdch1", "\x1b[3~"},   {"kcbt", "\x1b[Z"},
    {"kbs", "\x7f"},        {"kLFT5", "\x1b[1;5D"}, {"kRIT5", "\x1b[1;5C"}, {"kHOM5", "\x1b[1;5H"},
    {"kEND5", "\x1b[1;5F"}, {"kPRV5", "\x1b[5;5~"}, {"kNXT5", "\x1b[6;5~"},
};

// Each test gets its own decoder and key queue, and time passes only through the arguments, so no
// test sleeps. The helpers empty the queue after every call, so an expected list holds the keys of
// that one call, not those of the whole test.
class Decoding : public ::testing::Test {
  protected:
    // The table holds more than the entry above: the rxvt F1 (CSI 11 ~) is not in xterm_terminfo,
    // yet decodes, because build_key_table adds common sequences of its own.
    KeyDecoder decoder{build_key_table(xterm_terminfo)};
    KeyDecoder::TimePoint t0 = KeyDecoder::TimePoint{} + 1000s;
    std::deque<keys::Keystroke> keys;

    // at counts from t0, not from the call before, so the times within a test must not go
    // backwards. The result may begin with keys from bytes held earlier, since the decoder settles
    // an overdue timeout before it takes the new bytes.
    Keys feed(std::string_view bytes, std::chrono::milliseconds at) {
        decoder.feed(bytes, t0 + at, keys);
        return take();
    }
    Keys expire(std::chrono::milliseconds at) {
        decoder.expire(t0 + at, keys);
        return take();
    }
    Keys take() {
        Keys out(keys.begin(), keys.end());
        keys.clear();
        return out;
    }
};

// A key without a character: character code 0, and the scan code tells which key it is, as {0, 72}
// for Up.
constexpr keys::Keystroke ext(int scan_code) {
    return {0, static_cast<std::uint8_t>(scan_code)};
}
// The int parameters let a row pass a character literal or a code above 127, such as 130, without
// a cast of its own.
constexpr keys::Keystroke key(int char_code, int scan_code) {
    return {static_cast<std::uint8_t>(char_code), static_cast<std::uint8_t>(scan_code)};
}

struct Row {
    const char* what;
    // A std::string, not a C string, because the Ctrl-2 row is a single NUL byte; a C string would
    // end there and feed nothing.
    std::string bytes;
    // Empty when the bytes must be swallowed without giving a key.
    Keys expected;
};

// No row calls expire, so each must be decided by its bytes alone. In the broken sequence, ESC [ 1
// ; 5 is dropped as five bytes when the next Esc breaks its form, and decoding starts anew there,
// which gives Up.
TEST_F(Decoding, BytesGiveTheirPcKeystrokesAtOnce) {
    // Where a hex digit follows \x1b, as in Alt-A, the literal is written in two pieces: in one
    // piece the compiler would read the digit as part of the escape.
    const Row rows[] = {
        {"letter", "a", {key('a', 30)}},
        {"capital", "A", {key('A', 30)}},
        {"digit", "1", {key('1', 2)}},
        {"blank", " ", {key(' ', 57)}},
        {"Enter", "\r", {key(13, 28)}},
        {"Backspace as DEL", "\x7f", {key(8, 14)}},
        {"Backspace as BS", "\x08", {key(8, 14)}},
        {"Tab", "\t", {key(9, 15)}},
        {"Ctrl-C is a key", "\x03", {key(3, 46)}},
        {"Ctrl-A", "\x01", {key(1, 30)}},
        {"Ctrl-Z", "\x1a", {key(26, 44)}},
        {"Ctrl-2", std::string(1, '\0'), {ext(3)}},
        {"e acute", "\xc3\xa9", {key(130, 0)}},
        {"light shade", "\xe2\x96\x91", {key(176, 0)}},
        {"euro sign: no PC code", "\xe2\x82\xac", {}},
        {"stray continuation byte", "\xa9x", {key('x', 45)}},
        {"F1", "\x1bOP", {ext(59)}},
        {"F1 rxvt", "\x1b[11~", {ext(59)}},
        {"F1 Linux console", "\x1b[[A", {ext(59)}},
        {"F5", "\x1b[15~", {ext(63)}},
        {"F10", "\x1b[21~", {ext(68)}},
        {"F11", "\x1b[23~", {ext(133)}},
        {"F12", "\x1b[24~", {ext(134)}},
        {"Shift-F1", "\x1b[1;2P", {ext(84)}},
        {"Shift-F5", "\x1b[15;2~", {ext(88)}},
        {"Ctrl-F1", "\x1b[1;5P", {ext(94)}},
        {"Ctrl-F10", "\x1b[21;5~", {ext(103)}},
        {"Alt-F1", "\x1b[1;3P", {ext(104)}},
        {"Alt-F1 as Esc F1", "\x1b\x1bOP", {ext(104)}},
        {"Shift-F11", "\x1b[23;2~", {ext(135)}},
        {"Shift-F12", "\x1b[24;2~", {ext(136)}},
        {"Ctrl-F11", "\x1b[23;5~", {ext(137)}},
        {"Ctrl-F12", "\x1b[24;5~", {ext(138)}},
        {"Alt-F11", "\x1b[23;3~", {ext(139)}},
        {"Alt-F12", "\x1b[24;3~", {ext(140)}},
        {"Ctrl-Shift-F1: no PC code", "\x1b[1;6P", {}},
        {"Up keypad mode", "\x1bOA", {ext(72)}},
        {"Up cursor mode", "\x1b[A", {ext(72)}},
        {"Down", "\x1b[B", {ext(80)}},
        {"Left", "\x1bOD", {ext(75)}},
        {"Right", "\x1b[C", {ext(77)}},
        {"Home", "\x1bOH", {ext(71)}},
        {"Home vt220", "\x1b[1~", {ext(71)}},
        {"End", "\x1bOF", {ext(79)}},
        {"End vt220", "\x1b[4~", {ext(79)}},
        {"PgUp", "\x1b[5~", {ext(73)}},
        {"PgDn", "\x1b[6~", {ext(81)}},
        {"Ins", "\x1b[2~", {ext(82)}},
        {"Del", "\x1b[3~", {ext(83)}},
        {"Shift-Up is Up", "\x1b[1;2A", {ext(72)}},
        {"Ctrl-Left", "\x1b[1;5D", {ext(115)}},
        {"Ctrl-Left rxvt", "\x1bOd", {ext(115)}},
        {"Ctrl-Right", "\x1b[1;5C", {ext(116)}},
        {"Ctrl-End", "\x1b[1;5F", {ext(117)}},
        {"Ctrl-End rxvt", "\x1b[8^", {ext(117)}},
        {"Ctrl-PgDn", "\x1b[6;5~", {ext(118)}},
        {"Ctrl-Home", "\x1b[1;5H", {ext(119)}},
        {"Ctrl-PgUp", "\x1b[5;5~", {ext(132)}},
        {"Shift-Tab", "\x1b[Z", {ext(15)}},
        {"keypad Enter", "\x1bOM", {key(13, 28)}},
        {"keypad 1", "\x1bOq", {key('1', 2)}},
        {"Alt-A",
         "\x1b"
         "a",
         {ext(30)}},
        {"Alt-Q", "\x1bQ", {ext(16)}},
        {"Alt-P", "\x1bp", {ext(25)}},
        {"Alt-L", "\x1bl", {ext(38)}},
        {"Alt-Z", "\x1bz", {ext(44)}},
        {"Alt-M", "\x1bm", {ext(50)}},
        {"Alt-1",
         "\x1b"
         "1",
         {ext(120)}},
        {"Alt-9",
         "\x1b"
         "9",
         {ext(128)}},
        {"Alt-0",
         "\x1b"
         "0",
         {ext(129)}},
        {"Alt-minus", "\x1b-", {ext(130)}},
        {"Alt-equals", "\x1b=", {ext(131)}},
        {"Alt-Up as Esc Up", "\x1b\x1b[A", {ext(152)}},
        {"Alt-!: no PC code", "\x1b!", {}},
        {"Alt-e acute: no PC code", "\x1b\xc3\xa9", {}},
        {"unknown CSI swallowed whole", "\x1b[99~x", {key('x', 45)}},
        {"unknown CSI with parameters", "\x1b[200;5;7uy", {key('y', 21)}},
        {"unknown modifier", "\x1b[1;9A", {}},
        {"unknown SS3", "\x1bO5z", {}},
        {"broken sequence, then a key", "\x1b[1;5\x1b[A", {ext(72)}},
        {"several keys in one read",
         "ab\x1b[Ac\x1bOP",
         {key('a', 30), key('b', 48), ext(72), key('c', 46), ext(59)}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(feed(row.bytes, 0ms), row.expected) << row.what;
        EXPECT_FALSE(decoder.holding()) << row.what;
        // The rows share one decoder, so bytes left over by a failing row would otherwise spoil
        // the next.
        decoder.discard();
    }
}

TEST_F(Decoding, LoneEscIsEscOnlyAfterTheTimeout) {
    EXPECT_EQ(feed("\x1b", 0ms), Keys{});
    EXPECT_TRUE(decoder.holding());
    EXPECT_EQ(decoder.deadline(), t0 + std::chrono::milliseconds(escape_timeout_ms));
    EXPECT_EQ(expire(24ms), Keys{});
    // The deadline itself counts as run out: 24 ms still waits, 25 ms decides.
    EXPECT_EQ(expire(25ms), Keys{key(27, 1)});
    EXPECT_FALSE(decoder.holding());
}

TEST_F(Decoding, EscThenALetterWithinTheTimeoutIsAlt) {
    EXPECT_EQ(feed("\x1b", 0ms), Keys{});
    EXPECT_EQ(feed("a", 10ms), Keys{ext(30)});
}

TEST_F(Decoding, EscThenALetterAfterTheTimeoutIsTwoKeys) {
    EXPECT_EQ(feed("\x1b", 0ms), Keys{});
    // The Esc was due at 25 ms, so feed decides it before it appends the letter; in the other
    // order the two would join into Alt-A. The extra parentheses keep the comma between the keys
    // from splitting the macro's arguments.
    EXPECT_EQ(feed("a", 30ms), (Keys{key(27, 1), key('a', 30)}));
}

TEST_F(Decoding, SequenceSplitAcrossReadsWithinTheTimeout) {
    EXPECT_EQ(feed("\x1b", 0ms), Keys{});
    EXPECT_EQ(feed("[", 5ms), Keys{});
    EXPECT_EQ(feed("1;5", 10ms), Keys{});
    // Every read moves the deadline: the one at 10 ms moved it to 35 ms, so this byte is in time
    // although the Esc came 30 ms ago.
    EXPECT_EQ(feed("D", 30ms), Keys{ext(115)});  // each byte came within 25 ms of the last
}

TEST_F(Decoding, TwoEscKeysAtTheTimeout) {
    EXPECT_EQ(feed("\x1b\x1b", 0ms), Keys{});
    // At the timeout the first Esc is consumed alone and the loop decodes the second by itself, so
    // the pair does not become Alt with Esc.
    EXPECT_EQ(expire(25ms), (Keys{key(27, 1), key(27, 1)}));
}

// ESC O also begins sequences such as F1 (ESC O P), so it has to wait; only the timeout shows that
// it was Alt-O, scan code 24.
TEST_F(Decoding, SingleShiftThreeAloneIsAltO) {
    EXPECT_EQ(feed("\x1bO", 0ms), Keys{});
    EXPECT_EQ(expire(25ms), Keys{ext(24)});
}

TEST_F(Decoding, UnfinishedSequenceIsDroppedAtTheTimeout) {
    EXPECT_EQ(feed("\x1b[1;5", 0ms), Keys{});
    // All five bytes go at once, so the [1;5 does not turn up as typed characters.
    EXPECT_EQ(expire(25ms), Keys{});
    EXPECT_FALSE(decoder.holding());
}

TEST_F(Decoding, Utf8CharacterSplitAcrossReads) {
    EXPECT_EQ(feed("\xc3", 0ms), Keys{});
    // C3 gives the bits 3 and A9 the bits 29 hex: together E9, e acute, which is 130 in the PC
    // set.
    EXPECT_EQ(feed("\xa9", 5ms), Keys{key(130, 0)});
    EXPECT_EQ(feed("\xe2\x96", 10ms), Keys{});
    EXPECT_EQ(expire(40ms), Keys{});  // half a character is no key
}

TEST_F(Decoding, EndlessSequenceIsDropped) {
    // The introducer and 32 digits make 34 bytes, over the limit of 32, so they are dropped within
    // this feed, without a timeout.
    EXPECT_EQ(feed("\x1b[" + std::string(max_sequence_bytes, '1'), 0ms), Keys{});
    EXPECT_FALSE(decoder.holding());
    // Had the digits still been held, q would have been their final byte and been swallowed with
    // them.
    EXPECT_EQ(feed("q", 1ms), Keys{key('q', 16)});
}

// With the xterm entry, which says nothing of CSI 4 ~, the same bytes mean End (79); here the
// entry claims them for Home (71).
TEST(KeyTableFromTerminfo, TheTerminalsOwnMeaningWinsOverTheFallbacks) {
    // A terminal whose entry gives CSI 4 ~ to Home, and CSI 25 ~ to its F13 (Shift-F1).
    KeyTable table = build_key_table({{"khome", "\x1b[4~"}, {"kf13", "\x1b[25~"}});
    const KeySequence* home = table.longest_match("\x1b[4~");
    // longest_match gives null when nothing matches, so the test has to stop here before the key
    // is read.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->key, ext(71));
    const KeySequence* shift_f1 = table.longest_match("\x1b[25~");
    ASSERT_NE(shift_f1, nullptr);
    EXPECT_EQ(shift_f1->key, ext(84));
    // Bytes that do not start with Esc are not sequences.
    EXPECT_EQ(build_key_table({{"kbs", "\x7f"}}).size(), build_key_table({}).size());
}

// A sample, not the whole list. The function keys run in blocks of twelve: kf13 is Shift-F1, kf25
// Ctrl-F1 and kf49 Alt-F1, so kf24, kf36 and kf60 are the last keys of those three blocks.
TEST(KeyTableFromTerminfo, CapabilityNamesCoverTheFunctionKeysAndModifiedCursorKeys) {
    const auto& names = key_capability_names();
    for (const char* name : {"kf1", "kf12", "kf24", "kf36", "kf60", "kcuu1", "kcbt", "kLFT5",
                             "kRIT5", "kHOM5", "kEND5", "kPRV5", "kNXT5"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

}  // namespace
}  // namespace terminal
