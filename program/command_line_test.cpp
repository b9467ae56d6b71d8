// The programs' command line.
#include "program/command_line.h"

#include <gtest/gtest.h>

namespace program {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, Accepted) {
    struct Case {
        std::vector<std::string_view> arguments;
        Action action;
        std::string board;
    };
    for (const Case& c : {Case{{}, Action::run, "ports"}, Case{{"--board=sim"}, Action::run, "sim"},
                          Case{{"--board=sim:0=1,din=on"}, Action::run, "sim:0=1,din=on"},
                          Case{{"--help"}, Action::show_help, "ports"},
                          Case{{"--version", "--help"}, Action::show_help, "ports"},
                          Case{{"--version"}, Action::show_version, "ports"}}) {
        CommandLine line = parse_command_line(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.board, c.board);
    }
}

TEST(CommandLine, RefusedWithOneLineReason) {
    const std::string long_argument = "--" + std::string(100'000, 'b');
    struct Case {
        std::vector<std::string_view> arguments;
        std::string error;
    };
    for (const Case& c : {Case{{"--frobnicate"}, "unknown argument \"--frobnicate\""},
                          Case{{"sim"}, "unknown argument \"sim\""},
                          // What a terminal would act on is escaped, a long argument cut.
                          Case{{"--\x1b]0;owned\a"}, "unknown argument \"--\\x1b]0;owned\\x07\""},
                          Case{{std::string_view(long_argument)},
                               "unknown argument \"" + long_argument.substr(0, 40) + "\"..."},
                          Case{{"--board"}, "--board needs a value: --board=BOARD"},
                          Case{{"--board="}, "--board needs a value"},
                          Case{{"--board=sim", "--board=ports"}, "--board given more than once"}}) {
        CommandLine line = parse_command_line(c.arguments);
        EXPECT_EQ(line.action, Action::refuse);
        EXPECT_EQ(line.error, c.error);
    }
}

// Options whose values are each fine but refused together, as the program's own check says.
class ExclusiveOptions final : public ProgramOptions {
  public:
    Reading read_option(std::string_view argument, std::string&) override {
        if (argument != "--a" && argument != "--b") {
            return Reading::not_mine;
        }
        (argument == "--a" ? a_ : b_) = true;
        return Reading::taken;
    }
    bool check_together(std::string& error) const override {
        ++checks;
        if (a_ && b_) {
            error = "--a and --b exclude each other";
            return false;
        }
        return true;
    }
    mutable int checks = 0;  // how often the check ran

  private:
    bool a_ = false;
    bool b_ = false;
};

TEST(CommandLine, OptionsAreCheckedTogetherOnceAllAreRead) {
    ExclusiveOptions both;
    CommandLine line = parse_command_line({"--a", "--board=sim", "--b"}, both);
    EXPECT_EQ(line.action, Action::refuse);
    EXPECT_EQ(line.error, "--a and --b exclude each other");

    ExclusiveOptions one;
    EXPECT_EQ(parse_command_line({"--b"}, one).action, Action::run);
    EXPECT_EQ(one.checks, 1);

    // Help and the version are shown whatever the options, unchecked.
    ExclusiveOptions asking;
    EXPECT_EQ(parse_command_line({"--a", "--b", "--help"}, asking).action, Action::show_help);
    EXPECT_EQ(asking.checks, 0);

    // An argument refused on its own is the reason given; the check does not run.
    ExclusiveOptions refused;
    EXPECT_EQ(parse_command_line({"--a", "--b", "--c"}, refused).error, "unknown argument \"--c\"");
    EXPECT_EQ(refused.checks, 0);
}

}  // namespace
}  // namespace program
