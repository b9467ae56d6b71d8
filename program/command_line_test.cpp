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
    // The cases use the overload without program options, so --board, help and version are all it
    // can accept. The two without --board in a run or a request keep the default "ports".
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
    // Needs a name of its own: the case holds only a view of it, which must stay valid through the
    // loop.
    const std::string long_argument = "--" + std::string(100'000, 'b');
    struct Case {
        std::vector<std::string_view> arguments;
        std::string error;
    };
    // The long argument is cut after its first 40 characters, the two dashes counted, and the dots
    // stand outside the closing quote.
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

// Options of a program's own: --a and --b exclude each other, --value takes a value, which
// "bad" is not; the options read are noted, with how often they were checked together.
struct OwnOptions {
    std::vector<std::string> read;
    int checks = 0;

    // The reader captures this, so the OwnOptions object has to outlive the ProgramOptions it
    // returns; the tests keep it in a local variable for that reason.
    ProgramOptions options() {
        ProgramOptions own;
        // An empty second field makes an option without a value, which the "--a=1" case below
        // depends on.
        own.options = {{"--a", ""}, {"--b", ""}, {"--value", "--value=V"}};
        own.read = [this](const std::vector<GivenOption>& given) {
            OptionsReading reading;
            read.clear();
            bool a = false;
            bool b = false;
            for (const GivenOption& option : given) {
                // Returns before checks is counted up, so checks tells only how often a reading
                // got as far as the joint check.
                if (option.value == "bad") {
                    reading.refusal = "bad --value";
                    return reading;
                }
                // An option without a value is noted with a bare equals sign, as "--a=", which is
                // what the expected lists hold.
                read.push_back(std::string(option.name) + "=" + std::string(option.value));
                a = a || option.name == "--a";
                b = b || option.name == "--b";
            }
            ++checks;
            // Goes into together_refusal, not refusal, because the parser passes over the first
            // when help is asked for but acts on the second at once.
            if (a && b) {
                reading.together_refusal = "--a and --b exclude each other";
            }
            return reading;
        };
        return own;
    }
};

TEST(CommandLine, AValueAfterTheEqualsSignOrAsTheNextArgument) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::vector<std::string> read;
        std::string board;
    };
    // The expected read lists hold the options in the order given, without --board, which the
    // parser keeps for itself. "--value=" shows that an empty value reaches the reader.
    const Case cases[] = {
        {{"--value=x", "--board=sim"}, {"--value=x"}, "sim"},
        {{"--value", "x", "--board", "sim"}, {"--value=x"}, "sim"},
        {{"--value", "--a"}, {"--value=--a"}, "ports"},  // the next argument, whatever it is
        {{"--value=", "--a"}, {"--value=", "--a="}, "ports"},
        {{"--value==x"}, {"--value==x"}, "ports"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // A fresh object for each case, so that a reader which was never called could not pass on
        // the entries of the case before.
        OwnOptions own;
        const CommandLine line = parse_command_line(c.arguments, own.options());
        EXPECT_EQ(line.action, Action::run) << line.error;
        EXPECT_EQ(own.read, c.read);
        EXPECT_EQ(line.board, c.board);
    }
}

TEST(CommandLine, TheFirstRefusalInTheOrderOfTheArguments) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string error;
    };
    // In the case with "--value=bad" twice, the repeat stops the loop, but the first one is
    // already gathered and its bad value is reported. With "--c" in front, the loop stops before
    // the bad value is gathered, so the reader never sees it.
    const Case cases[] = {
        {{"--value"}, "--value needs a value: --value=V"},
        {{"--a=1"}, "--a takes no value"},
        {{"--a", "--a"}, "--a given more than once"},
        {{"--value=x", "--value", "y"}, "--value given more than once"},
        // Only whole names: no abbreviation, no name run on.
        {{"--val=x"}, "unknown argument \"--val=x\""},
        {{"--ab"}, "unknown argument \"--ab\""},
        {{"-a"}, "unknown argument \"-a\""},
        {{"--a", "stray"}, "unknown argument \"stray\""},
        // A bad value before a fault of its own is the one said, and the other way round.
        {{"--value=bad", "--c"}, "bad --value"},
        {{"--c", "--value=bad"}, "unknown argument \"--c\""},
        {{"--value=bad", "--value=bad"}, "bad --value"},
        {{"--board", "x", "--board=y"}, "--board given more than once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        OwnOptions own;
        // Faults found in the loop and refusals from the reader both end up in line.error, so one
        // comparison covers the two sources.
        const CommandLine line = parse_command_line(c.arguments, own.options());
        EXPECT_EQ(line.action, Action::refuse);
        EXPECT_EQ(line.error, c.error);
    }
}

TEST(CommandLine, OptionsAreCheckedTogetherOnceAllAreRead) {
    OwnOptions both;
    // --board between the two shows that they need not be neighbours: the joint check sees only
    // the program's own options.
    CommandLine line = parse_command_line({"--a", "--board=sim", "--b"}, both.options());
    EXPECT_EQ(line.action, Action::refuse);
    EXPECT_EQ(line.error, "--a and --b exclude each other");

    OwnOptions one;
    EXPECT_EQ(parse_command_line({"--b"}, one.options()).action, Action::run);
    // One parse calls the reader once with the full list, not once for each option.
    EXPECT_EQ(one.checks, 1);

    // Help and the version are shown whatever the options, unchecked; -h is --help.
    for (std::string_view help : {"--help", "-h"}) {
        OwnOptions asking;
        // The reader still finds --a and --b in conflict here; the parser drops that finding
        // because the action is not run.
        EXPECT_EQ(parse_command_line({"--a", "--b", help}, asking.options()).action,
                  Action::show_help);
    }

    // An argument refused on its own is the reason given, over the check.
    OwnOptions refused;
    // Both reasons exist at this point, the conflict and the unknown argument; the parser looks at
    // the fault first.
    EXPECT_EQ(parse_command_line({"--a", "--b", "--c"}, refused.options()).error,
              "unknown argument \"--c\"");
}

}  // namespace
}  // namespace program
