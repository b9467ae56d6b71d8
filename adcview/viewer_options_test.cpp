// adcview --address: the prompt's number syntax and range, its refusal texts, and the ports an
// accepted address asks for.
#include "adcview/viewer_options.h"

#include <gtest/gtest.h>

#include "program/command_line.h"

namespace adcview {
namespace {

// The arguments read as start-up reads them: the refusal, or "" with options set.
std::string read(std::vector<std::string_view> arguments, ViewerOptions& options) {
    const program::CommandLine line =
        program::parse_command_line(arguments, viewer_program_options(options));
    return line.error;
}

TEST(ViewerOptions, AcceptedAddressesAndTheirThreePorts) {
    struct Case {
        std::string_view argument;
        float base_address;
        board::PortRange ports;
    };
    const Case cases[] = {
        {"--address=769", 769.0f, {768, 770}},
        {"--address=797", 797.0f, {796, 798}},
        {"--address=&H31D", 797.0f, {796, 798}},
        {"--address= 7 97 ", 797.0f, {796, 798}},
        {"--address=7.9E2", 790.0f, {789, 791}},
        {"--address=768.99999", 769.0f, {768, 770}},  // 769 in single precision
        // Each port from its own real, ties to even: status 770 (769.5), high byte 772 (771.5).
        {"--address=770.5", 770.5f, {770, 772}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ViewerOptions options;
        ASSERT_EQ(read({c.argument}, options), "");
        EXPECT_EQ(options.base_address, c.base_address);
        const std::optional<board::PortRange> ports = ports_in_use(options);
        ASSERT_TRUE(ports);
        EXPECT_EQ(ports->first_port, c.ports.first_port);
        EXPECT_EQ(ports->last_port, c.ports.last_port);
    }
}

TEST(ViewerOptions, RefusedWithThePromptsTexts) {
    struct Case {
        std::string_view argument;
        std::string error;
    };
    const Case cases[] = {
        {"--address=768", "769 <= ADC <= 797"},
        {"--address=798", "769 <= ADC <= 797"},
        {"--address=797.0001", "769 <= ADC <= 797"},  // 797.0001220703125 in single precision
        {"--address=-797", "769 <= ADC <= 797"},
        {"--address=", "769 <= ADC <= 797"},  // an empty line is 0
        {"--address=1E39", "Overflow\nRedo from start"},
        {"--address=&H1FFFFFFFF", "Overflow\nRedo from start"},
        {"--address=797x", "Redo from start"},
        {"--address=797,1", "Redo from start"},
        {"--address=ADC", "Redo from start"},
        {"--address", "--address needs a value: --address=N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ViewerOptions options;
        EXPECT_EQ(read({c.argument}, options), c.error);
        EXPECT_FALSE(options.base_address);
        EXPECT_FALSE(ports_in_use(options));
    }
}

TEST(ViewerOptions, OneAddressOnlyAndNoOtherOptions) {
    ViewerOptions options;
    EXPECT_EQ(read({"--address=790", "--address=797"}, options), "--address given more than once");

    // The value as the next argument, read the same way.
    ASSERT_EQ(read({"--address", "&H31D", "--board=sim"}, options), "");
    EXPECT_EQ(options.base_address, 797.0f);

    for (std::string_view argument : {"--type=K", "--conversion=its90", "--addr=797", "797"}) {
        SCOPED_TRACE(argument);
        ViewerOptions other;
        EXPECT_EQ(read({argument}, other), "unknown argument \"" + std::string(argument) + "\"");
    }
}

}  // namespace
}  // namespace adcview
