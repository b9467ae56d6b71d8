// The conversion handshake: channel selection, the busy-bit wait and the sample reads.
#include "board/handshake.h"

namespace board {

void Handshake::select_channel(std::uint8_t channel_code) {
    bus_.write_port(ports_.base_port, channel_code);
}

void Handshake::discard_read() {
    static_cast<void>(bus_.read_port(ports_.base_port));
}

bool Handshake::wait_until_ready() {
    // The deadline is set at the first clock check, so the bound is busy_timeout_ms plus the
    // time of the first status_reads_per_clock_check reads (microseconds on a real bus).
    std::uint32_t status_reads = 0;
    core::MonotonicClock::TimePoint deadline{};
    for (;;) {
        if ((bus_.read_port(ports_.status_port) & busy_bit) == 0) {
            return true;
        }
        if (++status_reads % status_reads_per_clock_check == 0) {
            const core::MonotonicClock::TimePoint now = clock_.now();
            if (status_reads == status_reads_per_clock_check) {
                deadline = now + busy_timeout_ms;
            } else if (now >= deadline) {
                return false;
            }
        }
    }
}

std::uint16_t Handshake::read_sample() {
    // High byte first: the board hands out a result as high byte, then low byte.
    const std::uint8_t high_byte = bus_.read_port(ports_.high_byte_port);
    const std::uint8_t low_byte = bus_.read_port(ports_.base_port);
    return static_cast<std::uint16_t>(high_byte * 256 + low_byte);
}

std::optional<std::int32_t> Handshake::sum_samples(int sample_count) {
    std::int32_t sample_sum = 0;
    for (int sample = 0; sample < sample_count; ++sample) {
        if (!wait_until_ready()) {
            return std::nullopt;
        }
        sample_sum += read_sample();
    }
    return sample_sum;
}

bool Handshake::digital_input_on() {
    return (bus_.read_port(ports_.status_port) & digital_input_bit) == 0;
}

}  // namespace board
