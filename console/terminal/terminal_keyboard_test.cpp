// Tests of the keyboard queue on a pipe standing in for the terminal.
#include "console/terminal/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "console/terminal/signal_events.h"
#include "console/testing/fakes.h"

namespace console::terminal {
namespace {

using namespace std::chrono_literals;

// A pipe standing in for the terminal: the test types into its write end.
struct TypingPipe {
    TypingPipe() {
        if (::pipe(fds) != 0) {
            fds[0] = fds[1] = -1;
        }
    }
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
    void type(std::string_view bytes) {
        ASSERT_EQ(::write(pipe.fds[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // key_waiting looks at the input at most once a millisecond: ask until it has looked.
    bool key_waiting_after_a_look() {
        auto until = std::chrono::steady_clock::now() + 5ms;
        while (std::chrono::steady_clock::now() < until) {
            if (keyboard.key_waiting()) {
                return true;
            }
        }
        return keyboard.key_waiting();
    }

    TypingPipe pipe;
    core::SteadyClock clock;
    console::testing::CountingView view;
    TerminalKeyboard keyboard{pipe.fds[0], -1, build_key_table({}), clock, view};
};

TEST_F(KeyboardOnPipe, NothingTypedMeansNoKey) {
    EXPECT_FALSE(key_waiting_after_a_look());
}

TEST_F(KeyboardOnPipe, TypedKeysComeOneByOneInOrder) {
    type("a\x1b[A\r");
    EXPECT_TRUE(key_waiting_after_a_look());
    EXPECT_EQ(keyboard.take_key(), (Keystroke{'a', 30}));
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.take_key(), (Keystroke{0, 72}));
    EXPECT_EQ(keyboard.take_key(), (Keystroke{13, 28}));
    EXPECT_FALSE(key_waiting_after_a_look());
    EXPECT_EQ(view.presents_now, 3);  // the view is drawn before each wait
}

TEST_F(KeyboardOnPipe, LoneEscIsWaitedOutAndGiven) {
    type("\x1b");
    EXPECT_TRUE(key_waiting_after_a_look());
    EXPECT_EQ(keyboard.take_key(), (Keystroke{27, 1}));
}

TEST_F(KeyboardOnPipe, DiscardDropsEverythingTyped) {
    type("abc\x1b[1;5");
    ASSERT_TRUE(key_waiting_after_a_look());
    keyboard.discard_waiting();
    EXPECT_FALSE(key_waiting_after_a_look());
    type("D");  // the rest of the discarded sequence came too late: a key of its own
    EXPECT_TRUE(key_waiting_after_a_look());
    EXPECT_EQ(keyboard.take_key(), (Keystroke{'D', 32}));
}

TEST_F(KeyboardOnPipe, TakeKeyWaitsForTheKey) {
    std::thread typist([this] {
        std::this_thread::sleep_for(20ms);
        type("\x1bOP");
    });
    EXPECT_EQ(keyboard.take_key(), (Keystroke{0, 59}));
    typist.join();
}

TEST_F(KeyboardOnPipe, AGoneTerminalGivesTheBreakKeystrokeInsteadOfWaiting) {
    ::close(pipe.fds[1]);
    pipe.fds[1] = -1;
    EXPECT_EQ(keyboard.take_key(), break_keystroke);
}

TEST(KeyboardBreak, InterruptSignalQueuesTheBreakKeystroke) {
    ASSERT_TRUE(install_signal_handlers(InterruptMeaning::break_key));
    TypingPipe pipe;
    core::SteadyClock clock;
    console::testing::CountingView view;
    TerminalKeyboard keyboard{pipe.fds[0], wake_fd(), build_key_table({}), clock, view};
    std::thread interrupter([] {
        std::this_thread::sleep_for(20ms);
        ::kill(::getpid(), SIGINT);
    });
    EXPECT_EQ(keyboard.take_key(), break_keystroke);  // woken from its wait by the signal
    interrupter.join();
    remove_signal_handlers();
}

}  // namespace
}  // namespace console::terminal
