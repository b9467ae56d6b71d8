// One thermocouple's conversion by the reference functions: types B, N, R and S, whose
// temperature is solved from the direct function, against type K's inverse polynomial in the
// same window (times_k_inverse), and against the pass's own floor of 16 settling waits of
// 0.06 s (twelve conversions a pass: share_of_floor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "physics/its90.h"
#include "tcmon/reference_conversion.h"

namespace {

// Signals (hundredths of a millivolt) at every degree of the type's converted range, as the
// cold junction at 25 degrees leaves them.
std::vector<float> signals_over_range(physics::ThermocoupleType type) {
    const physics::Interval range_c = physics::converted_range_c(type);
    const double cold_junction_mv = physics::its90_emf_mv(type, 25.0).value;
    std::vector<float> signals;
    for (double hot_c = range_c.low + 0.5; hot_c < range_c.high; hot_c += 1.0) {
        signals.push_back(static_cast<float>(
            (physics::its90_emf_mv(type, hot_c).value - cold_junction_mv) * 100.0));
    }
    return signals;
}

double seconds_per_conversion(physics::ThermocoupleType type, const std::vector<float>& signals) {
    const auto start = std::chrono::steady_clock::now();
    float sum_c = 0.0f;
    for (const float signal : signals) {
        sum_c += tcmon::convert_reference(type, signal, 25.0).temperature_c;
    }
    benchmark::DoNotOptimize(sum_c);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(signals.size());
}

void solved_conversion(benchmark::State& state, physics::ThermocoupleType type) {
    const std::vector<float> own = signals_over_range(type);
    const std::vector<float> type_k = signals_over_range(physics::ThermocoupleType::k);
    double own_s = 0.0;
    double type_k_s = 0.0;
    for (auto _ : state) {
        own_s += seconds_per_conversion(type, own);
        type_k_s += seconds_per_conversion(physics::ThermocoupleType::k, type_k);
    }
    const double passes = static_cast<double>(state.iterations());
    constexpr double floor_s = 16 * 0.06;
    state.counters["ns_per_conversion"] = own_s / passes * 1e9;
    state.counters["times_k_inverse"] = own_s / type_k_s;
    state.counters["share_of_floor"] = 12.0 * own_s / passes / floor_s;
}
BENCHMARK_CAPTURE(solved_conversion, type_b, physics::ThermocoupleType::b);
BENCHMARK_CAPTURE(solved_conversion, type_n, physics::ThermocoupleType::n);
BENCHMARK_CAPTURE(solved_conversion, type_r, physics::ThermocoupleType::r);
BENCHMARK_CAPTURE(solved_conversion, type_s, physics::ThermocoupleType::s);

}  // namespace
