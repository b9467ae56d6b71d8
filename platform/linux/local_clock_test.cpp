// Pauses of the local clock: the whole time passes on the monotonic clock, in slices.
#include "platform/linux/local_clock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "console/testing/fakes.h"
#include "core/testing/end_request_catcher.h"
#include "core/testing/manual_clock.h"
#include "core/testing/signalling_clock.h"
#include "platform/terminal/frame_pacing.h"

namespace platform {
namespace {

TEST(LocalClockPause, SleepsThePauseInSlicesDrawingBetween) {
    using std::chrono::microseconds;
    struct Case {
        microseconds pause;
        std::size_t slices;
    };
    const Case cases[] = {
        {microseconds(1000), 1},    {longest_pause_slice_ms, 1},
        {microseconds(60'100), 2},  // the settling wait's first sleep: 40 + 20.1 ms
        {microseconds(100'000), 3}, {microseconds(0), 0},
    };
    for (const auto& c : cases) {
        core::testing::ManualClock clock;
        console::testing::CountingView view;
        LocalClock local_clock(clock, view);
        local_clock.pause(c.pause);
        EXPECT_EQ(clock.slept(), c.pause) << c.pause.count();
        EXPECT_EQ(clock.sleeps(), c.slices) << c.pause.count();
        // A frame that falls due during a long pause is drawn: the view is asked after each slice.
        EXPECT_EQ(view.presents_if_due, static_cast<int>(c.slices) + 1) << c.pause.count();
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
        console::testing::CountingView view;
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
        console::testing::CountingView view;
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

TEST(LocalClockPause, AnEndingSignalDuringALongPauseEndsItWithinFiftyMilliseconds) {
    using namespace std::chrono_literals;
    for (auto signal_after : {1ms, 16ms, 17ms, 990ms}) {
        core::testing::SignallingClock clock(SIGTERM, signal_after);
        core::testing::EndRequestCatcher catcher(clock);
        console::testing::CountingView view;
        LocalClock local_clock(clock, view);
        EXPECT_THROW(local_clock.pause(1s), core::testing::EndCarriedOut);
        ASSERT_TRUE(clock.signal_time.has_value());
        ASSERT_TRUE(catcher.carried_out_at.has_value());
        EXPECT_LE(*catcher.carried_out_at - *clock.signal_time, 50ms) << signal_after.count();
    }
}

}  // namespace
}  // namespace platform
