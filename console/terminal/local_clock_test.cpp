// Pauses of the local clock: the whole time passes on the monotonic clock, in slices of a frame.
#include "console/terminal/local_clock.h"

#include <gtest/gtest.h>

#include "console/terminal/frame_pacing.h"
#include "console/testing/fakes.h"
#include "core/testing/manual_clock.h"

namespace console::terminal {
namespace {

TEST(LocalClockPause, SleepsThePauseInSlicesOfAFrameDrawingBetween) {
    using std::chrono::microseconds;
    struct Case {
        microseconds pause;
        std::size_t slices;
    };
    const Case cases[] = {
        {microseconds(1000), 1},  // the monitor's clock poll: one short sleep
        {min_frame_interval, 1},
        {microseconds(50'000), 3},  // 16.667 + 16.667 + 16.666 ms
        {microseconds(0), 0},
    };
    for (const auto& c : cases) {
        core::testing::ManualClock clock;
        testing::CountingView view;
        LocalClock local_clock(clock, view);
        local_clock.pause(c.pause);
        EXPECT_EQ(clock.slept(), c.pause) << c.pause.count();
        EXPECT_EQ(clock.sleeps(), c.slices) << c.pause.count();
        // A frame that falls due during a long pause is drawn: the view is asked after each slice.
        EXPECT_EQ(view.presents_if_due, static_cast<int>(c.slices) + 1) << c.pause.count();
    }
}

}  // namespace
}  // namespace console::terminal
