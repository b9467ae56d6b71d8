// Tests of the PC character set table.
#include "platform/terminal/pc_glyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace terminal {
namespace {

TEST(PcGlyphs, KnownCodesShowTheirPcGlyphs) {
    struct Row {
        std::uint8_t code;
        char32_t glyph;
    };
    // Codes 0 and 32 share the blank; 225 is the sharp s and 230 the micro sign, not the Greek
    // letters that look like them.
    const Row rows[] = {
        {0, U' '},        {1, U'\u263A'},   {3, U'\u2665'},   {7, U'\u2022'},   {13, U'\u266A'},
        {24, U'\u2191'},  {31, U'\u25BC'},  {32, U' '},       {'A', U'A'},      {'~', U'~'},
        {127, U'\u2302'}, {128, U'\u00C7'}, {156, U'\u00A3'}, {176, U'\u2591'}, {179, U'\u2502'},
        {196, U'\u2500'}, {201, U'\u2554'}, {219, U'\u2588'}, {224, U'\u03B1'}, {225, U'\u00DF'},
        {227, U'\u03C0'}, {230, U'\u00B5'}, {248, U'\u00B0'}, {251, U'\u221A'}, {254, U'\u25A0'},
        {255, U'\u00A0'},
    };
    for (const Row& row : rows) {
        // The cast makes the code print as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(pc_glyph(row.code), row.glyph) << "code " << int(row.code);
    }
}

// Code 0 is left out because its blank maps back to 32.
TEST(PcGlyphs, EveryNonZeroCodeHasItsOwnGlyphAndMapsBack) {
    std::set<char32_t> seen;
    // An int counter, since a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 1; code <= 255; ++code) {
        char32_t glyph = pc_glyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << code << " repeats";
        auto back = pc_code_for(glyph);
        // ASSERT leaves the test here, before an empty optional is dereferenced below.
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code);
    }
}

TEST(PcGlyphs, CharactersOutsideTheSetHaveNoCode) {
    EXPECT_EQ(pc_code_for(U'\u20AC'), std::nullopt);  // euro sign
    EXPECT_EQ(pc_code_for(U'\U0001F600'), std::nullopt);
    // Codes 1 and 127 do have pictures, but the lookup goes by glyph: U+263A gives 1, U+0001 gives
    // nothing.
    EXPECT_EQ(pc_code_for(U'\x01'), std::nullopt);  // a control character is no glyph
    EXPECT_EQ(pc_code_for(U'\x7F'), std::nullopt);
    EXPECT_EQ(pc_code_for(U' '), 32);
    EXPECT_EQ(pc_code_for(U'\u00E9'), 130);  // e acute
}

}  // namespace
}  // namespace terminal
