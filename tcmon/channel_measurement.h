// One averaged reading of one module input, in millivolts at the converter.
#pragma once

#include <chrono>
#include <optional>

#include "board/handshake.h"
#include "console/clock.h"
#include "core/monotonic_clock.h"
#include "physics/installation.h"

namespace tcmon {

// What a reading needs: the handshake with the board at the monitor's base address, the
// time-of-day clock and the monotonic clock that bounds the waits. All outlive every reading.
struct MeasurementContext {
    board::Handshake& handshake;
    console::Clock& clock;
    core::MonotonicClock& monotonic_clock;
};

// Time the input amplifier needs to settle after a new channel is selected.
inline constexpr float settling_time_s = 0.06f;

// No reading starts after this time of day: in the last tenth of a second before midnight the
// selection is repeated until the clock has restarted at 0.
inline constexpr float midnight_limit_s = 86399.9f;

// How many hundredths after a start reading of start_hundredths (since midnight) the clock first
// shows settling_time_s passed, as the settling wait counts it in single precision: 6, or 7 where
// the time of day is coarse in single precision. The wait sleeps that far at once.
int hundredths_to_settle(long long start_hundredths);

inline constexpr int samples_per_reading = 100;

// Converter scale: 0.152588 mV per count, 0 mV at count 32768 (the offset is -32768 counts),
// held in single precision.
inline constexpr float millivolts_per_count = static_cast<float>(physics::converter_mv_per_count);
inline constexpr float millivolts_at_count_0 = static_cast<float>(physics::converter_mv_at_count_0);
static_assert(millivolts_per_count == 0.152588f && millivolts_at_count_0 == -5000.0034f);

// How long the midnight guard and the settling wait may last together on the monotonic clock.
// Normally they take at most 0.17 s; a time of day that stands still or is set back can hold them
// no longer than this. Real time has passed by then, so the input has settled and the reading goes
// on.
inline constexpr std::chrono::milliseconds clock_stall_bound_ms{500};

// Selects input of module, waits for the input to settle (one sleep to the hundredth that ends
// the wait, then a hundredth at a time should the clock not show it), and averages
// samples_per_reading conversions. nullopt when the board did not report a conversion ready in
// time.
std::optional<float> measure_channel(MeasurementContext& context, int module, int input);

}  // namespace tcmon
