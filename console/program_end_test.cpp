// The orderly end and the error stop's lines and final wait.
#include "console/program_end.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "console/testing/screen_fixture.h"
#include "core/testing/signalling_clock.h"
#include "text/messages.h"

namespace console {
namespace {

using testing::ConsoleFixture;
using testing::ProcessExited;
using namespace std::chrono_literals;

// Drives ProgramEnd through its different ends and checks what each one leaves: screen rows,
// redirected output, lines on standard error, exit code and signal. The process end arrives here
// as a thrown ProcessExited, so an end that never returns can be watched from inside a test. A
// test prepares its fixture first (cursor, typed keys, hooks, a pending signal), runs the end in a
// lambda, and reads the fixture afterwards. Only ProcessExited is caught; another exception passes
// on to the test framework.
ProcessExited end_of(auto&& action) {
    try {
        action();
    } catch (const ProcessExited& exited) {
        return exited;
    }
    ADD_FAILURE() << "the program did not end";
    // ADD_FAILURE records the failure and goes on, so a value must still be returned; -1 matches
    // no exit code these tests expect.
    return {-1};
}

int exit_code_of(auto&& action) {
    return end_of(action).exit_code;
}

TEST(ProgramEnd, EndProgramLeavesScreenAndExitsZero) {
    ConsoleFixture f;
    f.screen.write_text("kept", screen::item_end::none);
    EXPECT_EQ(exit_code_of([&] { f.end.end_program(); }), 0);
    EXPECT_EQ(f.row(1), "kept");
    EXPECT_EQ(f.cells.console_output_row(), 0);  // the prompt goes below the text, not here
}

TEST(ProgramEnd, ErrorStopOnConsoleWritesLinesAndWaitsForKey) {
    ConsoleFixture f(true, true, "adcview");
    // From row 5 the message's leading line end gives row 6 and its closing one row 7. The final
    // wait's line end leaves row 7 blank and puts the prompt on row 8, and the last line end gives
    // row 9.
    f.screen.set_cursor(5, 1);
    f.keyboard.type_text("zz");                // typed ahead: discarded before the wait
    f.keyboard.type_after_discard({'k', 37});  // the key that ends the wait
    EXPECT_EQ(exit_code_of([&] {
                  f.end.stop_on_error(text::message::overflow, {0x12AB, 0x0C3});
              }),
              1);
    // The seven letters of "adcview" are padded to eight before " at address", hence two blanks;
    // the offset 0xC3 is filled up to four digits.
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
    EXPECT_EQ(f.monotonic_clock.slept(), std::chrono::milliseconds(100));
}

TEST(ProgramEnd, ErrorStopWithRedirectionDoesNotWait) {
    for (bool input_console : {false, true}) {
        ConsoleFixture f(input_console, false);
        // Goes through core::stop_on_error, not f.end, so the installed handler is exercised too.
        // The place then comes from this call site, which is why the pattern accepts any
        // hexadecimal digits.
        EXPECT_EQ(exit_code_of([&] { core::stop_on_error(text::message::division_by_zero); }), 1);
        std::regex line(
            "\r\nDivision by zero in module tcmon    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
        // regex_match must cover the whole output, so a key prompt or an extra line end after the
        // message would fail here.
        EXPECT_TRUE(std::regex_match(f.streams.output(), line)) << f.streams.output();
        EXPECT_EQ(f.monotonic_clock.sleeps(), 0u);
    }
    ConsoleFixture f(false, true);  // input redirected, output the screen: no wait either
    EXPECT_EQ(exit_code_of([&] { core::stop_on_error(text::message::overflow); }), 1);
    EXPECT_EQ(f.row(3), "");
}

TEST(ProgramEnd, SameCallSiteGivesSamePlace) {
    // The location is taken where current() is written, inside the lambda, so both calls share one
    // call site. Written out twice, the two would stand on different lines.
    auto place = [] { return core::place_of(std::source_location::current()); };
    core::ErrorPlace first = place();
    core::ErrorPlace second = place();
    EXPECT_EQ(first.segment, second.segment);
    EXPECT_EQ(first.offset, second.offset);
}

TEST(ProgramEnd, ConsoleOutputScrollsWholeScreen) {
    ConsoleFixture f;
    f.screen.set_cursor(25, 1);
    f.screen.write_text("last", screen::item_end::none);
    // The line feed on row 25 moves all rows up by one, taking "last" to row 24. The four letters
    // of "next" then fill columns 1 to 4 and leave the cursor in column 5.
    f.end.console_write("\r\nnext");
    EXPECT_EQ(f.row(24), "last");
    EXPECT_EQ(f.row(25), "next");
    EXPECT_EQ(f.cells.console_output_row(), 25);
    EXPECT_EQ(f.cells.console_output_column(), 5);
}

// A failure line turns only exit code 0 into 1. The break stop keeps its 130, and a pending signal
// still ends the run as that signal, with the line reported all the same.
TEST(ProgramEnd, AHookFailingTheEndGetsItsLineAfterTheTerminalIsPutBackAndExit1) {
    const struct {
        const char* name;
        int signal_number;  // an ending signal pending, or 0
        int code;           // the code the end asks for
        int exit_code;
    } cases[] = {
        {"own end", 0, core::exit_code::normal, 1},
        {"error stop", 0, core::exit_code::failure, 1},
        {"break stop", 0, core::exit_code::break_stop, 130},
        {"ending signal", SIGTERM, core::exit_code::normal, 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleFixture f;
        // The hook runs inside end_program, so fail_at_end is called while the end is already
        // under way; the line has to be held until the terminal is put back.
        f.end.add_end_hook([&] { f.end.fail_at_end("17 rows never reached the log"); });
        if (c.signal_number != 0) {
            // Requested before the end starts, so end_program finds it pending and lets it outrank
            // the code passed in.
            core::request_end_by_signal(c.signal_number);
        }
        const ProcessExited exited = end_of([&] { f.end.end_program(c.code); });
        EXPECT_EQ(exited.exit_code, c.exit_code);
        EXPECT_EQ(exited.signal_number, c.signal_number);
        EXPECT_EQ(f.process.error_lines,
                  std::vector<std::string>{"tcmon: 17 rows never reached the log"});
        EXPECT_EQ(f.process.put_back_after_lines, 0) << "the terminal first, then the line";
    }
}

TEST(ProgramEnd, ALineSaidAtTheEndComesAfterTheTerminalAndKeepsTheExitCode) {
    ConsoleFixture f;
    // The counterpart of the fail_at_end test: the same kind of hook and the same code 0, but the
    // exit code must stay 0.
    f.end.add_end_hook([&] { f.end.say_at_end("alarm command: 2 events not run at the end"); });
    const ProcessExited exited = end_of([&] { f.end.end_program(core::exit_code::normal); });
    EXPECT_EQ(exited.exit_code, core::exit_code::normal);
    EXPECT_EQ(f.process.error_lines,
              std::vector<std::string>{"tcmon: alarm command: 2 events not run at the end"});
    EXPECT_EQ(f.process.put_back_after_lines, 0) << "the terminal first, then the line";
}

// Checks the order of precedence: a signal outranks a failure line, which outranks the normal end
// code of 3. Codes 1 and 130, asked for by the stops, are not replaced by 3.
TEST(ProgramEnd, AFailedReadingOfACountedRunExits3UnlessARecordFailedOrASignalEndedIt) {
    const struct {
        const char* name;
        bool record_failed;
        int signal_number;
        int code;  // the end asked for
        int exit_code;
    } cases[] = {
        {"own end", false, 0, core::exit_code::normal, 3},
        {"and a record that failed", true, 0, core::exit_code::normal, 1},
        {"and an ending signal", true, SIGTERM, core::exit_code::normal, 128 + SIGTERM},
        {"error stop", false, 0, core::exit_code::failure, 1},
        {"break stop", false, 0, core::exit_code::break_stop, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleFixture f;
        f.end.set_normal_end_code(core::exit_code::reading_failed);
        if (c.record_failed) {
            f.end.add_end_hook([&] { f.end.fail_at_end("1 row never reached the log"); });
        }
        if (c.signal_number != 0) {
            core::request_end_by_signal(c.signal_number);
        }
        const ProcessExited exited = end_of([&] { f.end.end_program(c.code); });
        EXPECT_EQ(exited.exit_code, c.exit_code);
        EXPECT_EQ(exited.signal_number, c.signal_number);
    }
}

TEST(ProgramEnd, AnEndingSignalDuringTheFinalWaitsPauseEndsWithinFiftyMilliseconds) {
    ConsoleFixture f;
    core::testing::SignallingClock clock(SIGHUP, 5ms);
    // A second ProgramEnd on the fixture's screen, keys and process, because the clock is fixed at
    // construction and this test needs the one that signals.
    ProgramEnd end("tcmon", f.screen, f.keys, f.process, FinalWait::for_a_key, clock);
    // Without this the request would not be directed to the end under test, whose hook is checked
    // below.
    core::install_end_request_handler(&end);
    std::vector<std::string> hooks_run;
    end.add_end_hook([&] { hooks_run.push_back("hook"); });
    const ProcessExited exited = end_of([&] { end.final_wait_and_end(core::exit_code::failure); });
    EXPECT_EQ(exited.signal_number, SIGHUP);
    // Must stop the test when it fails, since the next check dereferences the value.
    ASSERT_TRUE(clock.signal_time.has_value());
    // The pause is 100 ms long. With the signal 5 ms into it, sleeping the rest in one piece would
    // take 95 ms more and break this limit.
    EXPECT_LE(clock.now() - *clock.signal_time, 50ms);
    EXPECT_EQ(f.keyboard.discarded(), 0u);  // ended before the wait for a key
    // Comparing the whole list shows that the hook ran, and ran just once, although the signal cut
    // into an end that had already begun its final wait.
    EXPECT_EQ(hooks_run, std::vector<std::string>{"hook"});
}

}  // namespace
}  // namespace console
