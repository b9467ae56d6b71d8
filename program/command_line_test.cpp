// The programs' command line.
#include "program/command_line.h"

#include <gtest/gtest.h>

namespace program {
namespace {

using Action = CommandLine::Action;

// Checks the action and the board together: without --board the board stays "ports", also when
// only help or version is asked for.
TEST(CommandLine, Accepted) {
    struct Case {
        std::vector<std::string_view> arguments;
        Action action;
        std::string board;
    };
    // The list's backing array lives as long as the loop, so the reference c stays valid. The
    // value after "sim:" must come through whole, with its own equals signs and comma.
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
    // Kept in a named string because the case below holds only a view of it. The expected message
    // keeps the first 40 characters, two dashes and 38 letters, with the dots after the closing
    // quote.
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
        // This overload uses NoProgramOptions, which answers not_mine to whatever it is offered,
        // so each argument that is not a shared one ends as "unknown argument".
        CommandLine line = parse_command_line(c.arguments);
        EXPECT_EQ(line.action, Action::refuse);
        // Compared in full, so a change to the wording of a reason has to be made here too.
        EXPECT_EQ(line.error, c.error);
    }
}

}  // namespace
}  // namespace program
