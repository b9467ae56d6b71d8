// Tests of the keyboard queue on a pipe standing in for the terminal.
#include "platform/terminal/terminal_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "console/testing/fakes.h"
#include "core/testing/end_request_catcher.h"
#include "platform/linux/linux_system_calls.h"
#include "platform/linux/signal_events.h"
#include "platform/terminal/terminal_state.h"
#include "screen/testing/counting_view.h"

namespace terminal {
namespace {

using namespace std::chrono_literals;

// A pipe standing in for the terminal: the test types into its write end.
struct TypingPipe {
    // When pipe fails both ends become -1, so the destructor closes nothing and the checks on
    // fds[0] in the tests stop them before the keyboard is used.
    TypingPipe() {
        if (::pipe(fds) != 0) {
            fds[0] = fds[1] = -1;
        }
    }
    // Closes the ends still open. A test that closes one itself has to set it to -1, or the same
    // number would be closed twice, perhaps after it was given to another descriptor.
    ~TypingPipe() {
        for (int fd : fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    int fds[2];
};

class KeyboardOnPipe : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_GE(pipe.fds[0], 0); }
    // A failed ASSERT here leaves only this helper, and the calling test goes on. The few bytes
    // written fit in the pipe's buffer, so the write does not wait for a reader.
    void type(std::string_view bytes) {
        ASSERT_EQ(::write(pipe.fds[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // key_waiting looks at the input at most once a millisecond: ask until it has looked.
    bool key_waiting_after_a_look() {
        // Five milliseconds against a look_interval of 1000 microseconds leaves room for several
        // looks.
        auto until = std::chrono::steady_clock::now() + 5ms;
        while (std::chrono::steady_clock::now() < until) {
            if (keyboard.key_waiting()) {
                return true;
            }
        }
        // One more question after the deadline: if the thread was held up for the whole five
        // milliseconds, the loop may have ended without a single look.
        return keyboard.key_waiting();
    }

    // The keyboard takes the pipe's descriptor and references to the clock and the view, so these
    // three have to be declared, and thus constructed, before it.
    TypingPipe pipe;
    core::SteadyClock clock;
    screen::testing::CountingView view;
    // The wake descriptor is -1, so in these tests only the bytes in the pipe can bring a key.
    TerminalKeyboard keyboard{pipe.fds[0], -1, build_key_table({}), clock, view};
};

TEST_F(KeyboardOnPipe, NothingTypedMeansNoKey) {
    EXPECT_FALSE(key_waiting_after_a_look());
}

TEST_F(KeyboardOnPipe, TypedKeysComeOneByOneInOrder) {
    // Five bytes make three keystrokes: 'a', the sequence ESC [ A for the up arrow, and CR for
    // Enter.
    type("a\x1b[A\r");
    EXPECT_TRUE(key_waiting_after_a_look());
    EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{'a', 30}));
    EXPECT_TRUE(keyboard.key_waiting());
    // The arrow key has no character, so its char_code is 0 and the second number alone tells the
    // key.
    EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{0, 72}));
    EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{13, 28}));
    EXPECT_FALSE(key_waiting_after_a_look());
    // Three calls of take_key give three, although the keys were already typed; the calls of
    // key_waiting add nothing to this count.
    EXPECT_EQ(view.presents_now, 3);  // the view is drawn before each wait
}

TEST_F(KeyboardOnPipe, LoneEscIsWaitedOutAndGiven) {
    type("\x1b");
    // ESC could also begin a sequence such as ESC [ A, so key_waiting has to wait out the escape
    // timeout before it can answer. This call may therefore last longer than its five
    // milliseconds.
    EXPECT_TRUE(key_waiting_after_a_look());
    EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{27, 1}));
}

TEST_F(KeyboardOnPipe, DiscardDropsEverythingTyped) {
    // Three whole keys, then a sequence cut off before its last byte; a D would complete it as ESC
    // [ 1 ; 5 D.
    type("abc\x1b[1;5");
    ASSERT_TRUE(key_waiting_after_a_look());
    keyboard.discard_waiting();
    EXPECT_FALSE(key_waiting_after_a_look());
    type("D");  // the rest of the discarded sequence came too late: a key of its own
    EXPECT_TRUE(key_waiting_after_a_look());
    // A plain 'D' shows that the decoder has forgotten the held part as well; had it kept ESC [ 1
    // ; 5, this byte would have been taken as the end of that sequence.
    EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{'D', 32}));
}

TEST_F(KeyboardOnPipe, TakeKeyWaitsForTheKey) {
    // The delay lets take_key reach its wait before the three bytes for F1 arrive.
    std::thread typist([this] {
        std::this_thread::sleep_for(20ms);
        type("\x1bOP");
    });
    EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{0, 59}));
    // A std::thread destroyed while still joinable ends the process, and this one uses the
    // fixture's pipe, so it is joined before the test returns.
    typist.join();
}

TEST_F(KeyboardOnPipe, AGoneTerminalGivesTheBreakKeystrokeInsteadOfWaiting) {
    ::close(pipe.fds[1]);
    // With the only write end closed, a read gives end of input. The -1 keeps the destructor from
    // closing this end again.
    pipe.fds[1] = -1;
    EXPECT_EQ(keyboard.take_key(), keys::break_keystroke);
}

TEST(KeyboardTypedAhead, ALineFeedTypedAheadIsEnterOnlyWhereTheModesFoundMadeItOfCr) {
    constexpr keys::Keystroke enter{13, 28};
    constexpr keys::Keystroke ctrl_j{10, 36};
    // The same bytes go through both settings, so only the flag can change what the 300th byte
    // means.
    for (bool line_feed_is_enter : {true, false}) {
        SCOPED_TRACE(line_feed_is_enter ? "CR was mapped to LF" : "no mapping");
        TypingPipe pipe;
        ASSERT_GE(pipe.fds[0], 0);
        core::SteadyClock clock;
        screen::testing::CountingView view;
        // More typed ahead than one read takes, the line feed last of it; one more after.
        const std::string typed_ahead = std::string(299, 'a') + "\n";
        // The count given is 300: 299 times 'a' and one line feed. The count has to be carried
        // from one read to the next for the flag to reach that last byte.
        TerminalKeyboard keyboard{pipe.fds[0], -1,   build_key_table({}),
                                  clock,       view, {typed_ahead.size(), line_feed_is_enter}};
        // The 301st byte is a line feed outside the count, so it has to be Ctrl-J under both
        // settings.
        const std::string typed = typed_ahead + "\n";
        ASSERT_EQ(::write(pipe.fds[1], typed.data(), typed.size()),
                  static_cast<ssize_t>(typed.size()));
        // ASSERT rather than EXPECT, so one lost or added key gives one failure and not a long row
        // of them.
        for (int i = 0; i < 299; ++i) {
            ASSERT_EQ(keyboard.take_key(), (keys::Keystroke{'a', 30}));
        }
        EXPECT_EQ(keyboard.take_key(), line_feed_is_enter ? enter : ctrl_j);
        EXPECT_EQ(keyboard.take_key(), ctrl_j);  // typed after the raw mode was set
    }
}

// A pseudo-terminal in the modes a shell leaves it in: lines, echo, input_flags.
struct CookedPseudoTerminal {
    // Any failure leaves terminal at -1, which the test checks before using it.
    explicit CookedPseudoTerminal(tcflag_t input_flags) {
        // O_NOCTTY, here and for the other side, keeps the pseudo-terminal from becoming the
        // controlling terminal of the test process.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            return;
        }
        terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        termios mode{};
        if (terminal >= 0 && ::tcgetattr(terminal, &mode) == 0) {
            // Both flags are cleared before input_flags is added, so the case alone decides what
            // happens to CR, whatever the system's default modes are.
            mode.c_iflag = (mode.c_iflag & ~static_cast<tcflag_t>(ICRNL | IGNCR)) | input_flags;
            ::tcsetattr(terminal, TCSANOW, &mode);
        }
    }
    ~CookedPseudoTerminal() {
        for (int fd : {terminal, master}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    int master = -1;
    int terminal = -1;
};

TEST(KeyboardTypedAhead, EnterTypedBeforeTheRawModeIsEnterAndCtrlJAfterItIsNot) {
    struct Case {
        const char* name;
        tcflag_t input_flags;
        std::string typed_ahead;
        bool line_feed_is_enter;
        keys::Keystroke line_end;
    };
    // Both cases leave the same four bytes, "797" and a line feed, but from different keys. With
    // ICRNL the CR typed becomes the line feed; with IGNCR the CR is dropped, ICRNL has nothing to
    // act on, and the line feed is the one really typed.
    const Case cases[] = {
        {"CR mapped to LF", ICRNL, "797\r", true, {13, 28}},
        {"CR ignored: the LF is Ctrl-J", ICRNL | IGNCR, "797\r\n", false, {10, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CookedPseudoTerminal pty(c.input_flags);
        ASSERT_GE(pty.terminal, 0);
        ASSERT_EQ(::write(pty.master, c.typed_ahead.data(), c.typed_ahead.size()),
                  static_cast<ssize_t>(c.typed_ahead.size()));
        // In line mode the terminal becomes readable only when a line is complete, so the CR has
        // been handled under the old modes before raw mode is set.
        pollfd line_typed{pty.terminal, POLLIN, 0};  // the terminal has taken the whole line
        ASSERT_EQ(::poll(&line_typed, 1, 5000), 1);

        // The mode has to be saved before it is changed: typed_ahead_at_raw_mode looks in the
        // saved copy to learn what was done with CR. The list of saved modes has two places and
        // lasts as long as the process, so each case here takes one.
        save_terminal_mode(pty.terminal);
        ASSERT_EQ(enter_raw_mode(pty.terminal), 0);
        TypedAhead typed_ahead = typed_ahead_at_raw_mode(pty.terminal);
        EXPECT_EQ(typed_ahead.bytes, 4u);  // "797" and the line feed
        EXPECT_EQ(typed_ahead.line_feed_is_enter, c.line_feed_is_enter);
        // Written after the count was taken, this is the fifth byte and lies beyond the four typed
        // ahead.
        ASSERT_EQ(::write(pty.master, "\n", 1), 1);  // Ctrl-J, in raw mode

        core::SteadyClock clock;
        screen::testing::CountingView view;
        TerminalKeyboard keyboard{pty.terminal, -1, build_key_table({}), clock, view, typed_ahead};
        for (char digit : {'7', '9', '7'}) {
            EXPECT_EQ(keyboard.take_key().char_code, static_cast<std::uint8_t>(digit));
        }
        EXPECT_EQ(keyboard.take_key(), c.line_end);
        EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{10, 36}));
    }
}

TEST(KeyboardTypedAhead, ADescriptorThatCannotCountGivesNothingTypedAhead) {
    // FIONREAD fails on -1, and the function returns its result as first constructed.
    TypedAhead typed_ahead = typed_ahead_at_raw_mode(-1);
    EXPECT_EQ(typed_ahead.bytes, 0u);
    EXPECT_FALSE(typed_ahead.line_feed_is_enter);
}

TEST(KeyboardBreak, InterruptSignalQueuesTheBreakKeystroke) {
    linux_platform::LinuxSystemCalls system_calls;
    // The handlers come first, because the keyboard is given wake_fd() when it is constructed.
    ASSERT_EQ(linux_platform::install_signal_handlers(linux_platform::InterruptMeaning::break_key,
                                                      system_calls),
              0);
    TypingPipe pipe;
    core::SteadyClock clock;
    screen::testing::CountingView view;
    TerminalKeyboard keyboard{pipe.fds[0], linux_platform::wake_fd(), build_key_table({}), clock,
                              view};
    // Nothing is written to the pipe, so only the signal can end the wait.
    std::thread interrupter([] {
        std::this_thread::sleep_for(20ms);
        ::kill(::getpid(), SIGINT);
    });
    EXPECT_EQ(keyboard.take_key(), keys::break_keystroke);  // woken from its wait by the signal
    // The thread is joined before the handlers are removed: a SIGINT arriving after that would
    // have its default action and end the test process.
    interrupter.join();
    linux_platform::remove_signal_handlers();
}

// A pseudo-terminal in raw mode standing in for the user's terminal: closing its master side
// hangs it up, as closing a terminal window does.
struct RawPseudoTerminal {
    RawPseudoTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            return;
        }
        terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        if (terminal >= 0) {
            // Raw mode is needed for the Ctrl-D step below: in line mode the terminal would treat
            // byte 4 as end of input and not pass it on.
            enter_raw_mode(terminal);
        }
    }
    ~RawPseudoTerminal() {
        hang_up();
        if (terminal >= 0) {
            ::close(terminal);
        }
    }
    // May be called again: master becomes -1 at the first call, so the destructor does nothing
    // more after a test has hung up.
    void hang_up() {
        if (master >= 0) {
            ::close(master);
            master = -1;
        }
    }
    int master = -1;
    int terminal = -1;
};

TEST(KeyboardHangup, AHungUpTerminalEndsTheRunAsSighupUnlessItHasWorkWithoutOne) {
    for (bool work_without_terminal : {false, true}) {
        SCOPED_TRACE(work_without_terminal ? "work without a terminal" : "nothing to do without");
        RawPseudoTerminal pty;
        ASSERT_GE(pty.terminal, 0);
        core::SteadyClock clock;
        core::testing::EndRequestCatcher catcher(clock);
        core::set_work_without_terminal(work_without_terminal);
        screen::testing::CountingView view;
        TerminalKeyboard keyboard{pty.terminal, -1, build_key_table({}), clock, view};

        // Ctrl-D typed is a key like any other, not the end of the terminal.
        ASSERT_EQ(::write(pty.master, "\x04", 1), 1);
        // Byte 4 comes through as an ordinary keystroke and, as the next line checks, asks for no
        // end.
        EXPECT_EQ(keyboard.take_key(), (keys::Keystroke{4, 32}));
        EXPECT_FALSE(core::pending_end_request());

        pty.hang_up();
        if (work_without_terminal) {
            // No keys any more, and no end: the run goes on without its terminal.
            EXPECT_EQ(keyboard.take_key(), keys::break_keystroke);
            EXPECT_FALSE(keyboard.key_waiting());
            EXPECT_FALSE(core::pending_end_request());
        } else {
            // The catcher turns the end into an exception, so the test can look at the request
            // instead of ending with it.
            try {
                keyboard.take_key();
                ADD_FAILURE() << "the wait for a key went on after the hangup";
            } catch (const core::testing::EndCarriedOut& end) {
                EXPECT_EQ(end.request.signal_number, SIGHUP);
            }
        }
        // The hangup has to be noted in both runs, whether or not it ended anything.
        EXPECT_TRUE(terminal_hung_up());
    }
}

TEST(KeyboardEndingSignal, SigtermWakesTheKeyWaitAndEndsAtItsSafePoint) {
    linux_platform::LinuxSystemCalls system_calls;
    ASSERT_EQ(linux_platform::install_signal_handlers(linux_platform::InterruptMeaning::break_key,
                                                      system_calls),
              0);
    TypingPipe pipe;
    core::SteadyClock clock;
    core::testing::EndRequestCatcher catcher(clock);
    screen::testing::CountingView view;
    TerminalKeyboard keyboard{pipe.fds[0], linux_platform::wake_fd(), build_key_table({}), clock,
                              view};
    // The pipe stays empty, so take_key can leave its wait only through the wake descriptor.
    std::thread terminator([] {
        std::this_thread::sleep_for(20ms);
        ::kill(::getpid(), SIGTERM);  // asks for the end, does not end the process itself
    });
    try {
        keyboard.take_key();
        ADD_FAILURE() << "a key came instead of the end";
    } catch (const core::testing::EndCarriedOut& end) {
        EXPECT_EQ(end.request.signal_number, SIGTERM);
    }
    // As with SIGINT above, the join comes first, so that a late SIGTERM still meets the handler.
    terminator.join();
    linux_platform::remove_signal_handlers();
}

}  // namespace
}  // namespace terminal
