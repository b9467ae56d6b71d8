// The conversion handshake: channel selection, the busy-bit wait and the sample reads.
#include "board/handshake.h"

#include "console/int_conversions.h"

namespace board {

namespace {

// The clock is looked at only every this many status reads, so that a conversion that is ready
// after a few reads costs no clock read at all and the poll itself stays a tight loop.
constexpr std::uint32_t status_reads_per_clock_check = 64;

}  // namespace

BoardPorts board_ports(float base_address) {
    // Each port number comes from its own single-precision real: 770.5 gives base 770, status
    // 770 (from 769.5) and high byte 772 (from 771.5), halves going to the even neighbour.
    const auto status_address = static_cast<float>(static_cast<double>(base_address) - 1.0);
    const auto high_byte_address = static_cast<float>(static_cast<double>(base_address) + 1.0);
    BoardPorts ports;
    ports.base_port = console::to_port(static_cast<double>(base_address));
    ports.status_port = console::to_port(static_cast<double>(status_address));
    ports.high_byte_port = console::to_port(static_cast<double>(high_byte_address));
    return ports;
}

void select_channel(PortBus& bus, const BoardPorts& ports, std::uint8_t channel_code) {
    bus.write_port(ports.base_port, channel_code);
}

void discard_read(PortBus& bus, const BoardPorts& ports) {
    static_cast<void>(bus.read_port(ports.base_port));
}

bool wait_until_ready(PortBus& bus, const BoardPorts& ports) {
    // The deadline is set at the first clock check, so the bound is busy_timeout_ms plus the
    // time of the first status_reads_per_clock_check reads (microseconds on a real bus).
    std::uint32_t status_reads = 0;
    std::chrono::steady_clock::time_point deadline{};
    for (;;) {
        if ((bus.read_port(ports.status_port) & busy_bit) == 0) {
            return true;
        }
        if (++status_reads % status_reads_per_clock_check == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (status_reads == status_reads_per_clock_check) {
                deadline = now + busy_timeout_ms;
            } else if (now >= deadline) {
                return false;
            }
        }
    }
}

std::uint16_t read_sample(PortBus& bus, const BoardPorts& ports) {
    // High byte first: the board hands out a result as high byte, then low byte.
    const std::uint8_t high_byte = bus.read_port(ports.high_byte_port);
    const std::uint8_t low_byte = bus.read_port(ports.base_port);
    return static_cast<std::uint16_t>(high_byte * 256 + low_byte);
}

std::optional<std::int32_t> sum_samples(PortBus& bus, const BoardPorts& ports, int sample_count) {
    std::int32_t sample_sum = 0;
    for (int sample = 0; sample < sample_count; ++sample) {
        if (!wait_until_ready(bus, ports)) {
            return std::nullopt;
        }
        sample_sum += read_sample(bus, ports);
    }
    return sample_sum;
}

bool digital_input_on(PortBus& bus, const BoardPorts& ports) {
    return (bus.read_port(ports.status_port) & digital_input_bit) == 0;
}

}  // namespace board
