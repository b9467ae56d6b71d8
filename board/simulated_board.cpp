// The simulated board's ports, and the signals of a scene.
#include "board/simulated_board.h"

#include <utility>

#include "board/handshake.h"

namespace board {

namespace {

class SceneSignals final : public SimSignals {
  public:
    // Copies the lists, so the scene need not outlive the board.
    explicit SceneSignals(const SimScene& scene)
        : samples_by_channel_(scene.samples_by_channel), digital_input_(scene.digital_input) {}

    // Hands out the first sample at once, so the index already stands at the second one on return.
    // Selecting the same channel again also restarts its list.
    std::uint16_t select_channel(std::uint8_t channel_code) override {
        selected_ = &samples_by_channel_[channel_code];
        next_index_ = 0;
        return next_conversion();
    }

    std::uint16_t next_conversion() override {
        // The pointer is null until the first selection; both cases convert to 0 V, and the index
        // is never used on an empty list.
        if (selected_ == nullptr || selected_->empty()) {
            return zero_volt_sample;
        }
        const std::uint16_t sample = (*selected_)[next_index_];
        // Wraps by comparison: a list of three gives indexes 0, 1, 2, 0.
        next_index_ = next_index_ + 1 == selected_->size() ? 0 : next_index_ + 1;
        return sample;
    }

    DigitalInput digital_input() override { return digital_input_; }

  private:
    std::array<std::vector<std::uint16_t>, 256> samples_by_channel_;
    DigitalInput digital_input_;
    // Points into samples_by_channel_ of this same object, so a copied object would still point at
    // the original's lists.
    const std::vector<std::uint16_t>* selected_ = nullptr;
    std::size_t next_index_ = 0;
};

}  // namespace

SimulatedBoard::SimulatedBoard(std::uint16_t base_port, BusyBehaviour busy,
                               std::unique_ptr<SimSignals> signals)
    : status_port_(static_cast<std::uint16_t>(base_port - 1)),
      base_port_(base_port),
      high_byte_port_(static_cast<std::uint16_t>(base_port + 1)),
      busy_(busy),
      signals_(std::move(signals)) {
    // Uses the member, since the parameter has been moved from by now.
    start_conversion(signals_->select_channel(0));
}

// Callers pass a sample already fetched from signals_, so the digital input is asked for after the
// selection or conversion it belongs to. The answer is held until the next start.
[[gnu::hot]] void SimulatedBoard::start_conversion(std::uint16_t sample) {
    waiting_sample_ = sample;
    busy_reads_left_ = busy_.busy_reads;
    high_byte_just_read_ = false;
    digital_input_on_ = signals_->digital_input() == DigitalInput::on;
}

[[gnu::hot]] std::uint8_t SimulatedBoard::read_port(std::uint16_t port) {
    if (port == status_port_) {
        high_byte_just_read_ = false;
        // The digital input bit is inverted: on reads as 0, off as 1.
        std::uint8_t status = digital_input_on_ ? 0 : digital_input_bit;
        if (busy_.busy_bit == BusyBit::stuck) {
            status |= busy_bit;
        } else if (busy_reads_left_ > 0) {
            // With busy_reads 1, the first status read shows busy and the second shows ready.
            status |= busy_bit;
            --busy_reads_left_;
        }
        return status;
    }
    if (port == high_byte_port_) {
        high_byte_just_read_ = true;
        return static_cast<std::uint8_t>(waiting_sample_ >> 8);
    }
    if (port == base_port_) {
        const auto low_byte = static_cast<std::uint8_t>(waiting_sample_ & 0xFF);
        // The low byte was taken above because this replaces waiting_sample_. It also clears the
        // flag, so a second low-byte read in a row consumes nothing.
        if (high_byte_just_read_) {
            start_conversion(signals_->next_conversion());
        }
        return low_byte;
    }
    return 0xFF;
}

[[gnu::hot]] std::optional<std::int32_t> SimulatedBoard::sum_ready_conversions(
    const BoardPorts& ports, int sample_count) {
    // A wait starts with at most busy_reads busy reads left and ends at the read after them.
    const bool every_wait_ends_early =
        busy_.busy_bit == BusyBit::clears && busy_.busy_reads < status_reads_per_clock_check;
    // The ports must match too, since the sum below never looks at port numbers.
    if (!every_wait_ends_early || ports.status_port != status_port_ ||
        ports.base_port != base_port_ || ports.high_byte_port != high_byte_port_) {
        return std::nullopt;
    }
    // No conversion is read, so the waiting one must stay; going on would consume it.
    if (sample_count <= 0) {
        return 0;
    }
    // The waiting conversion, the ones after it, and the one left waiting.
    const std::int32_t sum = waiting_sample_ + signals_->sum_next_conversions(sample_count - 1);
    // Leaves the board as after the last low-byte read. For 10/20/30 and a count of 3, the sum is
    // 10 + 20 + 30 = 60 and the next 10 is left waiting.
    start_conversion(signals_->next_conversion());
    return sum;
}

[[gnu::hot]] void SimulatedBoard::write_port(std::uint16_t port, std::uint8_t value) {
    if (port == base_port_) {
        // Any conversion still waiting is dropped, and the busy reads start over.
        start_conversion(signals_->select_channel(value));
    }
    // The status and high-byte ports take no writes; other ports have nothing behind them.
}

std::unique_ptr<SimulatedBoard> make_scene_board(const SimScene& scene) {
    return std::make_unique<SimulatedBoard>(scene.base_port,
                                            BusyBehaviour{scene.busy_reads, scene.busy_bit},
                                            std::make_unique<SceneSignals>(scene));
}

}  // namespace board
