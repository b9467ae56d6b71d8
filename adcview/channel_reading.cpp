// One averaged reading of one of the viewer's channels.
#include "adcview/channel_reading.h"

#include "text/int_conversions.h"

namespace adcview {

std::optional<ChannelReading> read_channel(board::Handshake& handshake, int channel) {
    auto channel_code = static_cast<std::uint8_t>(console::to_int16(channel * 16.0));
    handshake.select_channel(channel_code);
    handshake.discard_read();  // no settling wait: straight on after selecting
    std::optional<std::int32_t> sum = handshake.sum_samples(console::to_int16(sample_count));
    if (!sum) {
        return std::nullopt;
    }
    ChannelReading reading;
    reading.average_count =
        static_cast<float>(static_cast<double>(*sum) / static_cast<double>(sample_count));
    reading.voltage_v = static_cast<float>(
        (static_cast<double>(reading.average_count) - zero_volt_count) * volts_per_count);
    return reading;
}

}  // namespace adcview
