// One averaged reading of one of the viewer's channels.
#include "adcview/channel_reading.h"

#include "core/orderly_end.h"
#include "text/int_conversions.h"

namespace adcview {

std::optional<ChannelReading> read_channel(board::Handshake& handshake, int channel) {
    auto channel_code = static_cast<std::uint8_t>(text::to_int16(channel * 16.0));
    handshake.select_channel(channel_code);
    handshake.discard_read();  // no settling wait: straight on after selecting
    const board::SampleSum samples = handshake.sum_samples(text::to_int16(sample_count));
    if (samples.wait == board::BusyWait::interrupted) {
        core::honour_end_request();  // comes back only when the end is already under way
    }
    if (samples.wait != board::BusyWait::ready) {
        return std::nullopt;
    }
    ChannelReading reading;
    reading.average_count =
        static_cast<float>(static_cast<double>(samples.sum) / static_cast<double>(sample_count));
    reading.voltage_v = static_cast<float>(
        (static_cast<double>(reading.average_count) - zero_volt_count) * volts_per_count);
    return reading;
}

}  // namespace adcview
