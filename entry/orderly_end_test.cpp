// Every orderly end, the program's own or one asked for and carried out at the key poll, runs
// the end hooks once and exits with its status.
#include "core/orderly_end.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "console/testing/screen_fixture.h"
#include "core/error_stop.h"
#include "core/exit_codes.h"
#include "entry/key_poll.h"
#include "text/messages.h"

namespace entry {
namespace {

// Runs the ways a program can end and compares the exit code, signal, error lines and end hooks
// with a table. The fixture's process end arrives as a thrown ProcessExited, which end_of catches,
// so that one test can go through many ends. Each case gets a new fixture, two hooks, and then its
// action. An action that returns without ending is reported as a failure, and the -1 given back
// matches no exit code in the table.
console::testing::ProcessExited end_of(auto&& action) {
    try {
        action();
    } catch (const console::testing::ProcessExited& exited) {
        return exited;
    }
    ADD_FAILURE() << "the program did not end";
    return {-1};
}

TEST(ProgramEnd, EveryOrderlyEndRunsTheEndHooksOnceAndExitsWithItsStatus) {
    struct Case {
        const char* name;
        bool input_console;
        bool output_console;
        // Starts the end. It is handed the fixture, though the error stop ignores it and reaches
        // the end through core alone.
        std::function<void(console::testing::ConsoleFixture&)> end;
        int exit_code;
        // 0 when the program exits by itself; otherwise the signal, with an exit code of 128 plus
        // its number, such as 143 for SIGTERM (15).
        int signal_number;
        std::vector<std::string> error_lines;
    };
    const Case cases[] = {
        {"own end",
         true,
         true,
         [](console::testing::ConsoleFixture& f) { f.end.end_program(); },
         0,
         0,
         {}},
        {"redirected input ends at the key poll",
         false,
         false,
         [](console::testing::ConsoleFixture& f) { poll_key(f.keys, f.end); },
         0,
         0,
         {}},
        {"error stop",
         true,
         true,
         [](console::testing::ConsoleFixture&) { core::stop_on_error(text::message::overflow); },
         1,
         0,
         {}},
        {"break stop",
         true,
         true,
         [](console::testing::ConsoleFixture& f) {
             f.end.final_wait_and_end(core::exit_code::break_stop);
         },
         130,
         0,
         {}},
        {"ending signal, at the key poll",
         true,
         true,
         [](console::testing::ConsoleFixture& f) {
             // The request only notes the end; the key poll after it carries it out.
             core::request_end_by_signal(SIGTERM);
             poll_key(f.keys, f.end);
         },
         128 + SIGTERM,
         SIGTERM,
         {}},
        {"failed write of redirected output",
         true,
         false,
         [](console::testing::ConsoleFixture& f) {
             core::request_end_for_write_failure(ENOSPC);
             poll_key(f.keys, f.end);
         },
         1,
         0,
         {"tcmon: cannot write standard output: No space left on device"}},
        {"reader of redirected output gone: quietly by SIGPIPE",
         true,
         false,
         [](console::testing::ConsoleFixture& f) {
             // Both requests are made, the signal first. The signal must decide the result: exit
             // code 141 (128 + 13) and no error line for EPIPE.
             core::request_end_by_signal(SIGPIPE);
             core::request_end_for_write_failure(EPIPE);
             poll_key(f.keys, f.end);
         },
         128 + SIGPIPE,
         SIGPIPE,
         {}},
        {"the end's own flush fails",
         true,
         false,
         [](console::testing::ConsoleFixture& f) {
             // The output fails only while the end is under way, so an end begun with status 0
             // must still turn into exit code 1 with a message.
             f.streams.fail_flush_with(EIO);
             f.end.end_program();
         },
         1,
         0,
         {"tcmon: cannot write standard output: Input/output error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console::testing::ConsoleFixture f(c.input_console, c.output_console);
        f.keyboard.type_text("k");  // a key for the poll, which an end asked for comes before
        std::vector<std::string> hooks_run;
        // The hooks have to be in place before the action runs, since the end happens inside it.
        f.end.add_end_hook([&] { hooks_run.push_back("first"); });
        f.end.add_end_hook([&] { hooks_run.push_back("second"); });
        const console::testing::ProcessExited exited = end_of([&] { c.end(f); });
        EXPECT_EQ(exited.exit_code, c.exit_code);
        EXPECT_EQ(exited.signal_number, c.signal_number);
        EXPECT_EQ(f.process.error_lines, c.error_lines);
        // Comparing the whole list finds a hook left out, one run twice, and a changed order.
        EXPECT_EQ(hooks_run, (std::vector<std::string>{"first", "second"}));
    }
}

}  // namespace
}  // namespace entry
