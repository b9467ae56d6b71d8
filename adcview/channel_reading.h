// One averaged reading of one of the viewer's channels, as a count and in volts.
#pragma once

#include <optional>

#include "board/handshake.h"
#include "physics/installation.h"

namespace adcview {

// Samples per reading, set once at start; also the divisor of their sum.
inline constexpr float sample_count = 40.0f;

// Volts per count of the converter (offset binary, 0 V at count 32768), held in double.
inline constexpr double volts_per_count = physics::converter_v_per_count;
inline constexpr double zero_volt_count = physics::zero_volt_count;
static_assert(volts_per_count == 0.000152588 && zero_volt_count == 32768.0);

struct ChannelReading {
    float average_count = 0.0f;  // keeps its fraction: not converted to an integer
    float voltage_v = 0.0f;
};

// Selects channel (code channel x 16), discards one read and averages sample_count
// conversions. nullopt when the board did not report a conversion ready in time.
std::optional<ChannelReading> read_channel(board::Handshake& handshake, int channel);

}  // namespace adcview
