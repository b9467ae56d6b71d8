// Scene texts for the simulated board: the items it takes and the messages for bad ones.
#include "board/sim_scene.h"

#include <gtest/gtest.h>

namespace board {
namespace {

// Checks parse_sim_scene from scene text to result. Good texts are judged by the fields they set
// or leave at their defaults, bad ones by the whole error message, so a change of wording in the
// parser shows up here as a failure. No simulated board is built; only the parsed scene is looked
// at.
TEST(SimScene, EmptyTextIsTheDefaults) {
    std::string error;
    const auto scene = parse_sim_scene("", error);
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->base_port, 797);
    EXPECT_EQ(scene->busy_reads, 1u);
    EXPECT_EQ(scene->busy_bit, BusyBit::clears);
    EXPECT_EQ(scene->digital_input, DigitalInput::off);
    // An empty list, not a list holding 32768, is how a scene records that a channel was not
    // given.
    for (const auto& samples : scene->samples_by_channel) {
        EXPECT_TRUE(samples.empty());
    }
}

// One text mixes decimal, 0x and 0X numbers in keys and values: 0x8000 comes back as 32768 and the
// key 0X1F lands at index 31.
TEST(SimScene, GoodItems) {
    std::string error;
    const auto scene =
        parse_sim_scene("7=70,0x17=0/65535/0x8000,255=1,0X1F=2,din=on,busy=0,base=0x301", error);
    ASSERT_TRUE(scene.has_value()) << error;
    EXPECT_EQ(scene->samples_by_channel[7], (std::vector<std::uint16_t>{70}));
    EXPECT_EQ(scene->samples_by_channel[0x17], (std::vector<std::uint16_t>{0, 65535, 32768}));
    EXPECT_EQ(scene->samples_by_channel[255], (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(scene->samples_by_channel[0x1F], (std::vector<std::uint16_t>{2}));
    EXPECT_TRUE(scene->samples_by_channel[0].empty());
    EXPECT_EQ(scene->digital_input, DigitalInput::on);
    EXPECT_EQ(scene->busy_reads, 0u);
    EXPECT_EQ(scene->base_port, 0x301);

    // This needs a second scene, as busy, din and base may each be given only once per text. 65534
    // is the highest base port that still leaves room for the port above it.
    const auto stuck = parse_sim_scene("busy=stuck,din=off,base=65534", error);
    ASSERT_TRUE(stuck.has_value()) << error;
    EXPECT_EQ(stuck->busy_bit, BusyBit::stuck);
    EXPECT_EQ(stuck->digital_input, DigitalInput::off);
    EXPECT_EQ(stuck->base_port, 65534);
}

TEST(SimScene, BadItemsAreNamedWithTheReason) {
    // Written out again because item_forms is local to sim_scene.cpp; a change of wording there
    // must be repeated here.
    const std::string forms =
        "expected one of C=N, C=N1/N2/..., din=on|off, busy=N|stuck or base=N";
    struct Case {
        std::string scene;
        std::string message;
    };
    // A key of 100,000 digits checks that messages stay short: the item is expected cut to 40
    // characters and the code to 12, each followed by three dots.
    const std::string long_code(100'000, '1');
    // Several rows sit one step past a limit: 256 for a channel code, 1000001 for busy, 65535 for
    // base. Where a scene has more than one item, the expected text quotes just the failing one,
    // so 1=2,7=1/70000 names 7=1/70000, and a stray comma gives an empty item.
    const Case cases[] = {
        {"7=70000", "bad scene item \"7=70000\": sample must be 0 to 65535"},
        {"1=2,7=1/70000", "bad scene item \"7=1/70000\": sample must be 0 to 65535"},
        {"7=", "bad scene item \"7=\": sample must be 0 to 65535"},
        {"7=1//2", "bad scene item \"7=1//2\": sample must be 0 to 65535"},
        {"7=-1", "bad scene item \"7=-1\": sample must be 0 to 65535"},
        {"7=0x", "bad scene item \"7=0x\": sample must be 0 to 65535"},
        {"7= 5", "bad scene item \"7= 5\": sample must be 0 to 65535"},
        {"256=1", "bad scene item \"256=1\": channel code 256 is above 255"},
        {"0x100=1", "bad scene item \"0x100=1\": channel code 0x100 is above 255"},
        {"99999999999999999999=1",
         "bad scene item \"99999999999999999999=1\": channel code 999999999999... is above 255"},
        {"-1=5", "bad scene item \"-1=5\": channel code -1 is negative: it must be 0 to 255"},
        {"+3=5", "bad scene item \"+3=5\": channel code +3 has a sign: write it without one"},
        {"-0=5", "bad scene item \"-0=5\": channel code -0 has a sign: write it without one"},
        {"0x=5", "bad scene item \"0x=5\": channel code 0x needs hex digits after it"},
        {"-x=5", "bad scene item \"-x=5\": " + forms},
        {"7=\x1b[2J", "bad scene item \"7=\\x1b[2J\": sample must be 0 to 65535"},
        {"7=1,7=2", "bad scene item \"7=2\": channel 7 is given twice"},
        {"0x07=1,7=2", "bad scene item \"7=2\": channel 7 is given twice"},
        {"din=maybe", "bad scene item \"din=maybe\": din must be on or off"},
        {"din=on,din=off", "bad scene item \"din=off\": din is given twice"},
        {"busy=fast",
         "bad scene item \"busy=fast\": busy must be stuck or a number of status reads from 0 "
         "to 1000000"},
        {"busy=1000001",
         "bad scene item \"busy=1000001\": busy must be stuck or a number of status reads from "
         "0 to 1000000"},
        {"busy=1,busy=stuck", "bad scene item \"busy=stuck\": busy is given twice"},
        {"base=0", "bad scene item \"base=0\": base port must be 1 to 65534"},
        {"base=65535", "bad scene item \"base=65535\": base port must be 1 to 65534"},
        {"base=797,base=769", "bad scene item \"base=769\": base is given twice"},
        {"loud", "bad scene item \"loud\": " + forms},
        {"foo=1", "bad scene item \"foo=1\": " + forms},
        {"7=1,", "bad scene item \"\": " + forms},
        {",7=1", "bad scene item \"\": " + forms},
        {long_code + "=1", "bad scene item \"" + long_code.substr(0, 40) + "\"...: channel code " +
                               long_code.substr(0, 12) + "... is above 255"},
    };
    for (const auto& c : cases) {
        // A fresh string for each row keeps the message of one row from passing for that of the
        // next.
        std::string error;
        EXPECT_FALSE(parse_sim_scene(c.scene, error).has_value()) << c.scene;
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace board
