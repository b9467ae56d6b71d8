// The conversion handshake: channel selection, the busy-bit wait and the sample reads.
#include "board/handshake.h"

namespace board {

namespace {

// High byte first: the board hands out a result as high byte, then low byte.
inline std::uint16_t read_sample_at(PortBus& bus, const BoardPorts& ports) {
    const std::uint8_t high_byte = bus.read_port(ports.high_byte_port);
    const std::uint8_t low_byte = bus.read_port(ports.base_port);
    return static_cast<std::uint16_t>(high_byte * 256 + low_byte);
}

}  // namespace

void Handshake::select_channel(std::uint8_t channel_code) {
    bus_.write_port(ports_.base_port, channel_code);
}

void Handshake::discard_read() {
    static_cast<void>(bus_.read_port(ports_.base_port));
}

BusyWait Handshake::wait_until_ready() {
    // A conversion that is ready within the first status_reads_per_clock_check reads costs no
    // clock read at all; this loop is kept small so that the common case stays a tight poll.
    PortBus& bus = bus_;
    const std::uint16_t status_port = ports_.status_port;
    for (std::uint32_t status_reads = 0; status_reads < status_reads_per_clock_check;
         ++status_reads) {
        if ((bus.read_port(status_port) & busy_bit) == 0) {
            return BusyWait::ready;
        }
    }
    return wait_until_deadline();
}

BusyWait Handshake::wait_until_deadline() {
    // The deadline is set at the first clock check, so the bound is busy_timeout_ms plus the
    // time of the first status_reads_per_clock_check reads (microseconds on a real bus).
    PortBus& bus = bus_;
    const std::uint16_t status_port = ports_.status_port;
    const core::MonotonicClock::TimePoint deadline = clock_.now() + busy_timeout_ms;
    for (;;) {
        for (std::uint32_t status_reads = 0; status_reads < status_reads_per_clock_check;
             ++status_reads) {
            if ((bus.read_port(status_port) & busy_bit) == 0) {
                return BusyWait::ready;
            }
        }
        // An end asked for by a signal is handed back here rather than after the whole wait.
        if (end_pending_ != nullptr && end_pending_()) {
            return BusyWait::interrupted;
        }
        if (clock_.now() >= deadline) {
            return BusyWait::timed_out;
        }
    }
}

std::uint16_t Handshake::read_sample() {
    return read_sample_at(bus_, ports_);
}

SampleSum Handshake::sum_samples(int sample_count) {
    SampleSum samples;
    for (int sample = 0; sample < sample_count; ++sample) {
        samples.wait = wait_until_ready();
        if (samples.wait != BusyWait::ready) {
            return samples;
        }
        samples.sum += read_sample_at(bus_, ports_);
    }
    return samples;
}

bool Handshake::digital_input_on() {
    return (bus_.read_port(ports_.status_port) & digital_input_bit) == 0;
}

}  // namespace board
