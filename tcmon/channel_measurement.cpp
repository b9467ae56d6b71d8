// One averaged reading of one module input, in millivolts at the converter.
#include "tcmon/channel_measurement.h"

#include <cstdint>

#include "console/clock.h"
#include "core/orderly_end.h"
#include "text/int_conversions.h"

namespace tcmon {

namespace {

constexpr double seconds_per_day = 86400.0;

// Seconds since start_s, counting a clock that restarted at midnight in between.
double seconds_passed(float start_s, float now_s) {
    double now = static_cast<double>(now_s);
    if (now_s < start_s) {
        now += seconds_per_day;
    }
    return now - static_cast<double>(start_s);
}

// The start of the settling wait: the clock's reading, as seconds and as hundredths.
struct SettlingStart {
    float start_s;
    long long start_hundredths;
};

// Writes the channel code and takes the start time of the settling wait. In the last tenth of
// a second before midnight the selection is repeated until the clock has restarted at 0, or
// until the deadline.
SettlingStart select_and_start(MeasurementContext& context, std::uint8_t channel_code,
                               core::MonotonicClock::TimePoint deadline) {
    for (;;) {
        context.handshake.select_channel(channel_code);
        const console::TimeOfDay start = context.clock.time_of_day();
        const float guard_s = console::seconds_since_midnight(context.clock);
        if (guard_s <= midnight_limit_s || context.monotonic_clock.now() >= deadline) {
            return {console::seconds_since_midnight(start),
                    console::hundredths_since_midnight(start)};
        }
        context.clock.pause_to_next_hundredth();
    }
}

bool has_settled(float start_s, float now_s) {
    return seconds_passed(start_s, now_s) >= static_cast<double>(settling_time_s);
}

// Ends at the first clock reading that shows settling_time_s passed, or at the deadline; the
// board is not touched.
void wait_for_settling(MeasurementContext& context, const SettlingStart& start,
                       core::MonotonicClock::TimePoint deadline) {
    const int hundredths = hundredths_to_settle(start.start_hundredths);
    // Where the bound is nearer than that, the steps below keep to it.
    if (deadline - context.monotonic_clock.now() >= std::chrono::milliseconds(10 * hundredths)) {
        context.clock.pause_to_hundredths_after(start.start_hundredths, hundredths);
    }
    while (!has_settled(start.start_s, console::seconds_since_midnight(context.clock))) {
        if (context.monotonic_clock.now() >= deadline) {
            return;
        }
        context.clock.pause_to_next_hundredth();
    }
}

// The sum's average, rounded to a whole count with halves to the even count, in millivolts.
float millivolts_from_sum(std::int32_t sample_sum) {
    const std::int32_t average =
        text::to_int32(static_cast<double>(sample_sum) / static_cast<double>(samples_per_reading));
    return static_cast<float>(static_cast<double>(average) *
                                  static_cast<double>(millivolts_per_count) +
                              static_cast<double>(millivolts_at_count_0));
}

}  // namespace

[[gnu::hot]] int hundredths_to_settle(long long start_hundredths) {
    const float start_s = console::seconds_from_hundredths(start_hundredths);
    // Single precision errs by less than a hundredth anywhere in the day, so the loop ends at 7.
    constexpr int at_most = 100;
    int hundredths = 1;
    while (hundredths < at_most &&
           !has_settled(start_s, console::seconds_from_hundredths((start_hundredths + hundredths) %
                                                                  console::hundredths_per_day))) {
        ++hundredths;
    }
    return hundredths;
}

[[gnu::hot]] std::optional<float> measure_channel(MeasurementContext& context, int module,
                                                  int input) {
    const auto channel_code = static_cast<std::uint8_t>(module * 16 + input);
    const core::MonotonicClock::TimePoint deadline =
        context.monotonic_clock.now() + clock_stall_bound_ms;
    const SettlingStart start = select_and_start(context, channel_code, deadline);
    wait_for_settling(context, start, deadline);
    context.handshake.discard_read();
    const board::SampleSum samples = context.handshake.sum_samples(samples_per_reading);
    if (samples.wait == board::BusyWait::interrupted) {
        core::honour_end_request();  // comes back only when the end is already under way
    }
    if (samples.wait != board::BusyWait::ready) {
        return std::nullopt;
    }
    return millivolts_from_sum(samples.sum);
}

}  // namespace tcmon
