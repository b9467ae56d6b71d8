// The orderly end and the error stop's lines and final wait.
#include "console/program_end.h"

#include <gtest/gtest.h>

#include <regex>

#include "console/messages.h"
#include "console/testing/screen_fixture.h"

namespace console {
namespace {

using testing::ConsoleFixture;
using testing::ProcessExited;

int exit_code_of(auto&& action) {
    try {
        action();
    } catch (const ProcessExited& exited) {
        return exited.exit_code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

TEST(ProgramEnd, EndProgramLeavesScreenAndExitsZero) {
    ConsoleFixture f;
    f.screen.write_text("kept", item_end::none);
    EXPECT_EQ(exit_code_of([&] { f.end.end_program(); }), 0);
    EXPECT_EQ(f.row(1), "kept");
    EXPECT_EQ(f.cells.console_output_row(), 0);  // the prompt goes below the text, not here
}

TEST(ProgramEnd, ErrorStopOnConsoleWritesLinesAndWaitsForKey) {
    ConsoleFixture f(true, true, "adcview");
    f.screen.set_cursor(5, 1);
    f.keyboard.type_text("zz");                // typed ahead: discarded before the wait
    f.keyboard.type_after_discard({'k', 37});  // the key that ends the wait
    EXPECT_EQ(exit_code_of([&] { f.end.stop_on_error(message::overflow, {0x12AB, 0x0C3}); }), 0);
    EXPECT_EQ(f.row(6), "Overflow in module adcview  at address 12AB:00C3");
    EXPECT_EQ(f.row(7), "");
    EXPECT_EQ(f.row(8), "Hit any key to return to system");
    EXPECT_EQ(f.keyboard.discarded(), 2u);
    EXPECT_EQ(f.keyboard.waiting(),
              1u);  // the wait took one of the two keys pressed after it began
    EXPECT_GE(f.view.presents_now, 1);
    // The last line end leaves the cursor where the shell's prompt comes.
    EXPECT_EQ(f.cells.console_output_row(), 9);
    EXPECT_EQ(f.cells.console_output_column(), 1);
    // One short pause before the wait, so that a key still held comes and is discarded.
    EXPECT_EQ(f.monotonic_clock.sleeps(), 1u);
    EXPECT_EQ(f.monotonic_clock.slept(), std::chrono::milliseconds(100));
}

TEST(ProgramEnd, ErrorStopWithRedirectionDoesNotWait) {
    for (bool input_console : {false, true}) {
        ConsoleFixture f(input_console, false);
        EXPECT_EQ(exit_code_of([&] { stop_on_error(message::division_by_zero); }), 0);
        std::regex line(
            "\r\nDivision by zero in module tcmon    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
        EXPECT_TRUE(std::regex_match(f.streams.output(), line)) << f.streams.output();
        EXPECT_EQ(f.monotonic_clock.sleeps(), 0u);
    }
    ConsoleFixture f(false, true);  // input redirected, output the screen: no wait either
    EXPECT_EQ(exit_code_of([&] { stop_on_error(message::overflow); }), 0);
    EXPECT_EQ(f.row(3), "");
}

TEST(ProgramEnd, SameCallSiteGivesSamePlace) {
    auto place = [] { return place_of(std::source_location::current()); };
    ErrorPlace first = place();
    ErrorPlace second = place();
    EXPECT_EQ(first.segment, second.segment);
    EXPECT_EQ(first.offset, second.offset);
}

TEST(ProgramEnd, ConsoleOutputScrollsWholeScreen) {
    ConsoleFixture f;
    f.screen.set_cursor(25, 1);
    f.screen.write_text("last", item_end::none);
    f.end.console_write("\r\nnext");
    EXPECT_EQ(f.row(24), "last");
    EXPECT_EQ(f.row(25), "next");
    EXPECT_EQ(f.cells.console_output_row(), 25);
    EXPECT_EQ(f.cells.console_output_column(), 5);
}

}  // namespace
}  // namespace console
