// A benchmark's loop of readings through a board behind a kernel driver, as the programs take
// them: the handshake asks the board's sample source, one reading of range(0) samples an
// iteration, shown as time per sample.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "board/board_access.h"
#include "board/handshake.h"
#include "core/monotonic_clock.h"

namespace bench {

inline void run_driver_readings(benchmark::State& state,
                                const std::unique_ptr<board::BoardAccess>& access,
                                const std::string& open_error, std::uint8_t channel_code) {
    if (!access) {
        state.SkipWithError(open_error.c_str());
        return;
    }
    constexpr board::BoardPorts ports_797{797, 796, 798};
    core::SteadyClock clock;
    board::Handshake handshake(access->bus(), ports_797, clock, nullptr, access->sample_source(),
                               board::AnalogueInputMap{8});
    const auto samples_per_reading = static_cast<int>(state.range(0));
    handshake.select_channel(channel_code);
    for (auto _ : state) {
        auto sum = handshake.sum_samples(samples_per_reading);
        if (sum.wait != board::BusyWait::ready) {
            state.SkipWithError(std::string(handshake.board_notice(false)).c_str());
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(samples_per_reading),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
