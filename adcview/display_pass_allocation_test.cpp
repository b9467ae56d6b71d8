// Once the viewer runs, its display passes do not touch the heap.
#include <gtest/gtest.h>

#include "adcview/display_pass.h"
#include "board/testing/scene_board.h"
#include "board/testing/timed_port_bus.h"
#include "console/testing/screen_fixture.h"
#include "core/testing/allocation_counter.h"
#include "core/testing/manual_clock.h"

namespace adcview {
namespace {

// Runs a display pass on a simulated board once, then a hundred times more with the same screen,
// notice row and handshake, and requires the allocation count to stand still over the hundred.
TEST(DisplayPass, AllocatesNothingOnceRunning) {
    console::testing::ConsoleFixture f;
    program::NoticeRow notice(f.screen.screen_shown());
    auto board = board::testing::scene_board("0=1/2/3,32=40000,din=on");
    core::testing::ManualClock clock;
    board::testing::TimedPortBus timed_bus(*board, clock, std::chrono::microseconds(1));
    board::Handshake handshake(timed_bus, board::BoardPorts{797, 796, 798}, clock);
    display_pass(handshake, f.screen, notice);  // warm-up
    // Taken after the warm-up, so that whatever the first pass allocates is left out of the
    // difference.
    const std::size_t before = core::testing::allocation_count();
    for (int pass = 0; pass < 100; ++pass) {
        display_pass(handshake, f.screen, notice);
    }
    EXPECT_EQ(core::testing::allocation_count() - before, 0u);
}

}  // namespace
}  // namespace adcview
