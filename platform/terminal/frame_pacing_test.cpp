// Tests of frame pacing: changes are drawn, at most about 60 frames a simulated second.
#include "platform/terminal/frame_pacing.h"

#include <gtest/gtest.h>

#include "core/testing/manual_clock.h"

namespace terminal {
namespace {

using namespace std::chrono_literals;

class RecordingSink final : public FrameSink {
  public:
    bool redraw_pending() const override { return resized; }
    void draw_frame(const screen::CellBuffer& cells) override {
        ++frames;
        last_drawn_character = cells.at(1, 1).character;
        resized = false;
    }
    void ring_bell() override { ++bells; }
    int frames = 0;
    int bells = 0;
    bool resized = false;
    std::uint8_t last_drawn_character = 0;
};

class Pacing : public ::testing::Test {
  protected:
    screen::CellBuffer cells;
    RecordingSink sink;
    core::testing::ManualClock clock;
    PacedView view{cells, sink, clock};

    void change_screen() {
        cells.store(1, 1, {static_cast<std::uint8_t>('A' + (counter++ % 26)), 7});
    }
    int counter = 0;
};

TEST_F(Pacing, ConstantChangesGiveAtMostSixtyFramesASecond) {
    // The program changes the screen and asks for a frame every 100 microseconds.
    for (int step = 0; step < 10'000; ++step) {
        change_screen();
        view.present_if_due();
        clock.advance(100us);
    }
    EXPECT_LE(sink.frames, 60);
    EXPECT_GE(sink.frames, 55);  // and does not fall far below the rate either
}

TEST_F(Pacing, NothingIsDrawnWhileNothingChanges) {
    EXPECT_EQ(sink.frames, 0);  // what the buffer held at start counts as shown
    for (int step = 0; step < 100; ++step) {
        view.present_if_due();
        view.present_now();
        clock.advance(20ms);
    }
    EXPECT_EQ(sink.frames, 0);
}

TEST_F(Pacing, AChangeTooSoonAfterAFrameIsDrawnByALaterCall) {
    change_screen();
    EXPECT_EQ(view.held_change_due(), std::nullopt);  // the first frame is never held back
    const auto first_frame = clock.now();
    view.present_if_due();
    ASSERT_EQ(sink.frames, 1);
    EXPECT_EQ(view.held_change_due(), std::nullopt);
    change_screen();  // 'B', 1 ms after the frame
    clock.advance(1ms);
    view.present_if_due();
    EXPECT_EQ(sink.frames, 1);
    // A pause knows when to wake for it.
    EXPECT_EQ(view.held_change_due(), first_frame + min_frame_interval);
    clock.advance(16ms);
    view.present_if_due();
    EXPECT_EQ(sink.frames, 2);
    EXPECT_EQ(sink.last_drawn_character, 'B');
    EXPECT_EQ(view.held_change_due(), std::nullopt);
}

TEST_F(Pacing, PresentNowDrawsAtOnceButOnlyWhenSomethingChanged) {
    change_screen();
    view.present_now();
    change_screen();
    view.present_now();  // no time passed: drawn all the same
    EXPECT_EQ(sink.frames, 2);
    view.present_now();
    EXPECT_EQ(sink.frames, 2);
}

TEST_F(Pacing, AResizeRedrawsAnUnchangedScreen) {
    sink.resized = true;
    view.present_if_due();
    EXPECT_EQ(sink.frames, 1);
}

}  // namespace
}  // namespace terminal
