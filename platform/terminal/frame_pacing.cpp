// When the screen is drawn.
#include "platform/terminal/frame_pacing.h"

namespace terminal {

PacedView::PacedView(const screen::CellBuffer& cells, FrameSink& sink, core::MonotonicClock& clock)
    : cells_(cells), sink_(sink), clock_(clock), drawn_generation_(cells.generation()) {}

void PacedView::present_if_due() {
    if (!anything_to_draw()) {
        return;
    }
    core::MonotonicClock::TimePoint now = clock_.now();
    if (last_frame_time_ && now - *last_frame_time_ < min_frame_interval) {
        return;
    }
    draw(now);
}

void PacedView::present_now() {
    if (anything_to_draw()) {
        draw(clock_.now());
    }
}

std::optional<core::MonotonicClock::TimePoint> PacedView::held_change_due() const {
    if (!anything_to_draw() || !last_frame_time_) {
        return std::nullopt;  // nothing to draw, or the first frame, which is never held back
    }
    return *last_frame_time_ + min_frame_interval;
}

void PacedView::draw(core::MonotonicClock::TimePoint now) {
    // The generation is read before drawing, so a change made while drawing is drawn later.
    std::uint64_t generation = cells_.generation();
    sink_.draw_frame(cells_);
    drawn_generation_ = generation;
    last_frame_time_ = now;
    ++frames_drawn_;
}

}  // namespace terminal
