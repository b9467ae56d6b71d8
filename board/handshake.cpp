// The conversion handshake: channel selection, the busy-bit wait and the sample reads.
#include "board/handshake.h"

#include <optional>

namespace board {

namespace {

// High byte first: the board hands out a result as high byte, then low byte.
inline std::uint16_t read_sample_at(PortBus& bus, const BoardPorts& ports) {
    const std::uint8_t high_byte = bus.read_port(ports.high_byte_port);
    const std::uint8_t low_byte = bus.read_port(ports.base_port);
    return static_cast<std::uint16_t>(high_byte * 256 + low_byte);
}

}  // namespace

[[gnu::hot]] void Handshake::select_channel(std::uint8_t channel_code) {
    if (source_ != nullptr) {
        source_->select_input(input_map_.analogue_input(channel_code));
        return;
    }
    bus_.write_port(ports_.base_port, channel_code);
}

[[gnu::hot]] void Handshake::discard_read() {
    // A driver settles its own multiplexer: nothing to throw away there.
    if (source_ != nullptr) {
        return;
    }
    static_cast<void>(bus_.read_port(ports_.base_port));
}

BusyWait Handshake::wait_until_ready() {
    if (source_ != nullptr) {
        return BusyWait::ready;  // the driver's read waits for its own conversions
    }
    return wait_for_busy_bit();
}

BusyWait Handshake::wait_for_busy_bit() {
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
    if (source_ != nullptr) {
        return static_cast<std::uint16_t>(source_->sum_samples(1).value_or(0));
    }
    return read_sample_at(bus_, ports_);
}

[[gnu::hot]] SampleSum Handshake::sum_samples(int sample_count) {
    SampleSum samples;
    if (source_ != nullptr) {
        const std::optional<std::int32_t> sum = source_->sum_samples(sample_count);
        samples.wait = sum ? BusyWait::ready : BusyWait::timed_out;
        samples.sum = sum.value_or(0);
        return samples;
    }
    if (const std::optional<std::int32_t> sum = bus_.sum_ready_conversions(ports_, sample_count)) {
        samples.sum = *sum;
        return samples;
    }
    for (int sample = 0; sample < sample_count; ++sample) {
        samples.wait = wait_for_busy_bit();
        if (samples.wait != BusyWait::ready) {
            return samples;
        }
        samples.sum += read_sample_at(bus_, ports_);
    }
    return samples;
}

DigitalInputReading Handshake::digital_input() {
    if (source_ != nullptr) {
        return source_->digital_input();
    }
    return (bus_.read_port(ports_.status_port) & digital_input_bit) == 0 ? DigitalInputReading::on
                                                                         : DigitalInputReading::off;
}

std::string_view Handshake::board_notice(bool every_reading_answered) const {
    if (source_ == nullptr) {
        return {};
    }
    return every_reading_answered ? source_->standing_notice() : source_->failure_notice();
}

std::string_view Handshake::board_answers_again() const {
    return source_ == nullptr ? std::string_view{} : source_->answers_again_notice();
}

}  // namespace board
