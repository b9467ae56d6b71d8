// The simulated board: the three ports of the real board, answering from a source of signals.
//
// Invariants: the board answers only at its three ports (status base_port - 1, low byte and
// channel code base_port, high byte base_port + 1); any other read gives 0xFF and any other
// write goes nowhere, as on a bus with nothing behind those ports. A conversion is consumed by
// a high-byte read directly followed by a low-byte read; a low-byte read without a high-byte
// read before it (the read that a program discards after selecting) gives the low byte of the
// waiting conversion and consumes nothing, so a sample list does not advance on it. Conversion
// is instant apart from the busy reads: after each selection and each consumed conversion the
// status port shows the busy bit 1 for busy_reads reads (for good when the busy bit is stuck).
#pragma once

#include <cstdint>
#include <memory>

#include "board/port_bus.h"
#include "board/sim_scene.h"

namespace board {

// Where the simulated board's conversion results and digital input come from.
class SimSignals {
  public:
    virtual ~SimSignals() = default;
    // The channel code was written: gives the first conversion of that channel.
    virtual std::uint16_t select_channel(std::uint8_t channel_code) = 0;
    // The waiting conversion was read out: gives the next one of the selected channel.
    virtual std::uint16_t next_conversion() = 0;
    // The sum of the next count conversions, as count calls of next_conversion give them.
    virtual std::int32_t sum_next_conversions(int count) {
        std::int32_t sum = 0;
        for (int conversion = 0; conversion < count; ++conversion) {
            sum += next_conversion();
        }
        return sum;
    }
    // Asked after each selection and each new conversion, or once after a sum of them; the
    // status port shows the answer. It changes only with a selection.
    virtual DigitalInput digital_input() = 0;
};

struct BusyBehaviour {
    std::uint32_t busy_reads = 1;
    BusyBit busy_bit = BusyBit::clears;
};

class SimulatedBoard final : public PortBus {
  public:
    // base_port 1 to 65534. The board starts with channel code 0 selected.
    SimulatedBoard(std::uint16_t base_port, BusyBehaviour busy,
                   std::unique_ptr<SimSignals> signals);

    std::uint8_t read_port(std::uint16_t port) override;
    void write_port(std::uint16_t port, std::uint8_t value) override;
    // At once while the busy bit clears within the handshake's first status reads; the board is
    // left as the reads port by port would leave it.
    std::optional<std::int32_t> sum_ready_conversions(const BoardPorts& ports,
                                                      int sample_count) override;

  private:
    void start_conversion(std::uint16_t sample);

    std::uint16_t status_port_;
    std::uint16_t base_port_;
    std::uint16_t high_byte_port_;
    BusyBehaviour busy_;
    std::unique_ptr<SimSignals> signals_;
    std::uint16_t waiting_sample_ = zero_volt_sample;
    std::uint32_t busy_reads_left_ = 0;
    bool high_byte_just_read_ = false;
    bool digital_input_on_ = false;
};

// The board that plays a scene: each channel's sample list, the scene's digital input, busy
// bit and base port.
std::unique_ptr<SimulatedBoard> make_scene_board(const SimScene& scene);

}  // namespace board
