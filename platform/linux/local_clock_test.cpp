// Pauses of the local clock: the whole time passes on the monotonic clock, in one sleep that
// the signal pipe wakes.
#include "platform/linux/local_clock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "console/testing/fakes.h"
#include "core/testing/end_request_catcher.h"
#include "core/testing/manual_clock.h"
#include "core/testing/signalling_clock.h"
#include "platform/linux/linux_system_calls.h"
#include "platform/linux/signal_events.h"
#include "screen/testing/counting_view.h"

namespace linux_platform {
namespace {

TEST(LocalClockPause, SleepsThePauseAtOnce) {
    using std::chrono::microseconds;
    for (const microseconds pause :
         {microseconds(1000), microseconds(60'100), microseconds(1'000'000)}) {
        core::testing::ManualClock clock;
        screen::testing::CountingView view;
        LocalClock local_clock(clock, view);
        local_clock.pause(pause);
        EXPECT_EQ(clock.slept(), pause) << pause.count();
        EXPECT_EQ(clock.sleeps(), 1u) << pause.count();
        // A frame due at the start is drawn before the sleep, and once more on waking.
        EXPECT_EQ(view.presents_if_due, 2) << pause.count();
    }
    core::testing::ManualClock clock;
    screen::testing::CountingView view;
    LocalClock local_clock(clock, view);
    local_clock.pause(microseconds(0));
    EXPECT_EQ(clock.sleeps(), 0u);
}

// A view that holds a change back until a given time, as frame pacing does.
class HoldingView final : public screen::ViewHooks {
  public:
    explicit HoldingView(core::MonotonicClock& clock) : clock_(clock) {}
    void present_if_due() override {
        if (due && clock_.now() >= *due) {
            due.reset();
            drawn_at = clock_.now();
        }
    }
    void present_now() override {}
    void ring_bell() override {}
    std::optional<core::MonotonicClock::TimePoint> held_change_due() const override { return due; }
    std::optional<core::MonotonicClock::TimePoint> due;
    std::optional<core::MonotonicClock::TimePoint> drawn_at;

  private:
    core::MonotonicClock& clock_;
};

TEST(LocalClockPause, AChangeHeldBackIsDrawnWhenItFallsDueDuringThePause) {
    using namespace std::chrono_literals;
    struct Case {
        std::chrono::microseconds due_after;
        std::size_t sleeps;
    };
    // Due within the pause: it wakes for it; due after the pause: the pause is not stretched.
    for (const Case& c : {Case{5ms, 2}, Case{59ms, 2}, Case{60ms, 1}, Case{200ms, 1}}) {
        core::testing::ManualClock clock;
        HoldingView view(clock);
        const auto start = clock.now();
        view.due = start + c.due_after;
        LocalClock local_clock(clock, view);
        local_clock.pause(60ms);
        EXPECT_EQ(clock.slept(), 60ms) << c.due_after.count();
        EXPECT_EQ(clock.sleeps(), c.sleeps) << c.due_after.count();
        if (c.due_after <= 60ms) {
            ASSERT_TRUE(view.drawn_at.has_value()) << c.due_after.count();
            EXPECT_EQ(*view.drawn_at, start + c.due_after);
        } else {
            EXPECT_FALSE(view.drawn_at.has_value()) << c.due_after.count();
        }
    }
}

// The wall clock a test sets.
timespec wall_clock_now{};
timespec set_wall_clock() {
    return wall_clock_now;
}

TEST(LocalClockStep, SleepsToTheWallClocksNextHundredthAndALittlePast) {
    using std::chrono::microseconds;
    struct Case {
        long nanoseconds;
        microseconds slept;
    };
    const Case cases[] = {
        {0, microseconds(10'000)},  // just at a step: the whole hundredth to the next one
        {5'000'000, microseconds(5'000)},
        {123'456'789, microseconds(6'544)},  // 3.456789 ms past .12, rounded up
        {999'999'999, microseconds(1)},
    };
    for (const auto& c : cases) {
        core::testing::ManualClock clock;
        screen::testing::CountingView view;
        wall_clock_now = {1'700'000'000, c.nanoseconds};
        LocalClock local_clock(clock, view, set_wall_clock);
        local_clock.pause_to_next_hundredth();
        EXPECT_EQ(clock.slept(), c.slept + past_hundredth_margin_us) << c.nanoseconds;
        EXPECT_EQ(clock.sleeps(), 1u) << c.nanoseconds;
    }
}

// The settling wait's first sleep: one pause to the hundredth, from the wall clock as it is now.
TEST(LocalClockStep, SleepsOnceToAHundredthSomeStepsAfterAnEarlierReading) {
    using std::chrono::microseconds;
    constexpr long long noon = 12LL * 60 * 60 * 100;
    struct Case {
        long long from_hundredths;
        int steps;
        long nanoseconds;  // past the wall clock's current hundredth, which is noon
        microseconds slept;
    };
    const Case cases[] = {
        {noon, 6, 0, microseconds(60'000)},
        {noon, 6, 3'456'789, microseconds(56'544)},
        {noon - 2, 6, 5'000'000, microseconds(35'000)},  // two hundredths went by already
        {noon - 6, 6, 5'000'000, microseconds(0)},       // the time has come: no sleep
        {noon + 3, 6, 0, microseconds(0)},               // the clock went back: no sleep
    };
    for (const auto& c : cases) {
        core::testing::ManualClock clock;
        screen::testing::CountingView view;
        // The wall clock at noon, read as UTC so that noon it is.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        wall_clock_now = {1'700'049'600, c.nanoseconds};  // 2023-11-15 12:00:00 UTC
        LocalClock local_clock(clock, view, set_wall_clock);
        local_clock.pause_to_hundredths_after(c.from_hundredths, c.steps);
        const microseconds expected =
            c.slept == microseconds(0) ? c.slept : c.slept + past_hundredth_margin_us;
        EXPECT_EQ(clock.slept(), expected) << c.from_hundredths << " " << c.nanoseconds;
    }
}

TEST(LocalClockPause, AnEndingSignalDuringALongPauseEndsItAtOnce) {
    using namespace std::chrono_literals;
    for (auto signal_after : {1ms, 16ms, 17ms, 990ms}) {
        core::testing::SignallingClock clock(SIGTERM, signal_after);
        core::testing::EndRequestCatcher catcher(clock);
        screen::testing::CountingView view;
        LocalClock local_clock(clock, view);
        EXPECT_THROW(local_clock.pause(1s), core::testing::EndCarriedOut);
        ASSERT_TRUE(clock.signal_time.has_value());
        ASSERT_TRUE(catcher.carried_out_at.has_value());
        // The signal's byte ends the one sleep, and the end is carried out on waking.
        EXPECT_EQ(*catcher.carried_out_at, *clock.signal_time) << signal_after.count();
        EXPECT_EQ(clock.slept(), signal_after) << signal_after.count();
    }
}

// The steady clock, counting its sleeps.
class CountingSteadyClock final : public core::MonotonicClock {
  public:
    TimePoint now() override { return steady_.now(); }
    void sleep_for(Duration duration) override {
        ++sleeps;
        steady_.sleep_for(duration);
    }
    bool sleep_until_woken(Duration duration, int wake_fd) override {
        ++sleeps;
        return steady_.sleep_until_woken(duration, wake_fd);
    }
    int sleeps = 0;

  private:
    core::SteadyClock steady_;
};

bool wake_pipe_readable() {
    pollfd wake{wake_fd(), POLLIN, 0};
    return ::poll(&wake, 1, 0) == 1;
}

// With the real signal handlers and their pipe: an ending signal wakes the pause and ends it;
// a resize wakes it too, and the pause drains the pipe and sleeps the rest of its time.
TEST(LocalClockPause, TheSignalPipeWakesTheRealSleep) {
    using namespace std::chrono_literals;
    LinuxSystemCalls system_calls;
    ASSERT_EQ(install_signal_handlers(InterruptMeaning::break_key, system_calls), 0);
    drain_wake_fd();
    {
        CountingSteadyClock clock;
        core::testing::EndRequestCatcher catcher(clock);
        screen::testing::CountingView view;
        LocalClock local_clock(clock, view);
        std::thread terminator([] {
            std::this_thread::sleep_for(20ms);
            ::kill(::getpid(), SIGTERM);  // asks for the end, does not end the process itself
        });
        const auto started = clock.now();
        EXPECT_THROW(local_clock.pause(30s), core::testing::EndCarriedOut);
        terminator.join();
        EXPECT_LT(clock.now() - started, 10s);  // woken, not slept out
        EXPECT_EQ(clock.sleeps, 1);
    }
    {
        CountingSteadyClock clock;
        screen::testing::CountingView view;
        LocalClock local_clock(clock, view);
        std::thread resizer([] {
            std::this_thread::sleep_for(20ms);
            ::kill(::getpid(), SIGWINCH);
        });
        const auto started = clock.now();
        local_clock.pause(1s);
        resizer.join();
        EXPECT_GE(clock.now() - started, 1s);
        EXPECT_EQ(clock.sleeps, 2);          // woken once, then the rest
        EXPECT_EQ(view.presents_if_due, 3);  // the view asked again on waking, for the resize
        EXPECT_FALSE(wake_pipe_readable());
        EXPECT_TRUE(take_redraw_request());
    }
    remove_signal_handlers();
}

}  // namespace
}  // namespace linux_platform
