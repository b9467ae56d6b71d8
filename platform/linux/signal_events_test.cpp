// SIGHUP in a run without a terminal: the sign of a rotation, never an end; ignored stays so.
#include "platform/linux/signal_events.h"

#include <gtest/gtest.h>

#include <csignal>

#include "core/orderly_end.h"
#include "platform/linux/linux_system_calls.h"

namespace linux_platform {
namespace {

// Raises real SIGHUPs in the test process and checks what the installed handlers leave behind. The
// first test follows hangups through the reopen request, the wake pipe and the reopen action; the
// second sets SIG_IGN before installing and expects it to survive. Requests, pipe and action are
// shared by the whole process, so each test removes the handlers it installed.
TEST(SignalEvents, AHangupAsksForTheLogToBeOpenedAgainAndEndsNothing) {
    LinuxSystemCalls system_calls;
    ASSERT_EQ(install_signal_handlers(InterruptMeaning::end_of_program, system_calls,
                                      HangupMeaning::reopen_log),
              0);
    // A byte left in the pipe from earlier would let the read further down succeed without a new
    // signal.
    drain_wake_fd();
    EXPECT_FALSE(take_reopen_request());
    ::raise(SIGHUP);
    ::raise(SIGHUP);
    EXPECT_EQ(core::pending_end_request().signal_number, 0);
    EXPECT_TRUE(take_reopen_request());
    EXPECT_FALSE(take_reopen_request()) << "two hangups before a look are one reopen";
    char byte = 0;
    EXPECT_EQ(::read(wake_fd(), &byte, 1), 1) << "a wait on the wake pipe wakes";
    drain_wake_fd();

    // The run's reopen, carried out once per look that finds one asked for.
    int reopens = 0;
    set_reopen_action([&reopens] { ++reopens; });
    carry_out_reopen_request();
    // The request was already taken above, so this look finds none and the count stays 0.
    EXPECT_EQ(reopens, 0);
    ::raise(SIGHUP);
    carry_out_reopen_request();
    carry_out_reopen_request();
    EXPECT_EQ(reopens, 1);
    // The action refers to the local reopens, so it must be cleared before this test returns.
    set_reopen_action(nullptr);
    drain_wake_fd();
    remove_signal_handlers();
}

TEST(SignalEvents, AHangupIgnoredAtStartStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction found {};
    // The action found here is kept, to be put back at the end.
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &found), 0);
    LinuxSystemCalls system_calls;
    ASSERT_EQ(install_signal_handlers(InterruptMeaning::end_of_program, system_calls,
                                      HangupMeaning::reopen_log),
              0);
    struct sigaction now {};
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::raise(SIGHUP);
    EXPECT_FALSE(take_reopen_request());
    remove_signal_handlers();
    ::sigaction(SIGHUP, &found, nullptr);
}

}  // namespace
}  // namespace linux_platform
