// When the screen is drawn: only when the cell buffer changed, and at most about 60 frames a
// second, so that a program that rewrites the screen in a tight loop never waits for the
// terminal. The drawing itself is a FrameSink's business.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/monotonic_clock.h"
#include "screen/cell_buffer.h"
#include "screen/view_hooks.h"

namespace terminal {

// Where frames go: the terminal, or a counter in tests.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Whether the whole screen must be drawn again although no cell changed (after a resize).
    virtual bool redraw_pending() const = 0;
    virtual void draw_frame(const screen::CellBuffer& cells) = 0;
    virtual void ring_bell() = 0;
};

// The shortest time between two frames drawn by present_if_due: 60 frames a second.
inline constexpr std::chrono::microseconds min_frame_interval{16'667};

class PacedView final : public screen::ViewHooks {
  public:
    // What the buffer holds now counts as shown: the first frame is drawn after a change.
    PacedView(const screen::CellBuffer& cells, FrameSink& sink, core::MonotonicClock& clock);

    // Draws when something changed and min_frame_interval has passed since the last frame. A
    // change that is not drawn stays due: a later call or present_now draws it.
    void present_if_due() override;
    // Draws at once when something changed.
    void present_now() override;
    void ring_bell() override { sink_.ring_bell(); }
    // A change not drawn yet falls due min_frame_interval after the last frame.
    std::optional<core::MonotonicClock::TimePoint> held_change_due() const override;

    std::uint64_t frames_drawn() const { return frames_drawn_; }

  private:
    bool anything_to_draw() const {
        return cells_.generation() != drawn_generation_ || sink_.redraw_pending();
    }
    void draw(core::MonotonicClock::TimePoint now);

    const screen::CellBuffer& cells_;
    FrameSink& sink_;
    core::MonotonicClock& clock_;
    std::uint64_t drawn_generation_;
    std::optional<core::MonotonicClock::TimePoint> last_frame_time_;
    std::uint64_t frames_drawn_ = 0;
};

}  // namespace terminal
