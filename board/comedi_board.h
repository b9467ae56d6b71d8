// A board driven by the kernel's comedi framework: its first analogue-input subdevice gives the
// samples, its first digital-input (else digital I/O) subdevice the digital input, each sample
// turned into the installation's converter count.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_access.h"
#include "board/comedi_layer.h"
#include "board/driver_board.h"
#include "board/sample_source.h"

namespace board {

// The device the comedi board opens when none is named.
inline constexpr std::string_view default_comedi_device = "/dev/comedi0";

// Invariants: inputs_ holds how each analogue input of the subdevice is read, by input number.
class ComediBoard final : public DriverBoard {
  public:
    // How one analogue input is read: its range and that range's conversion to volts.
    struct InputReading {
        int range = 0;
        double min_v = 0.0;
        double volts_per_step = 0.0;  // (max - min) / largest sample
    };

    // device_name names the device in notices ("comedi0"). analogue_subdevice is the analogue
    // input subdevice, with inputs read as given; digital_subdevice that of the digital input,
    // or nullopt.
    ComediBoard(std::unique_ptr<ComediDevice> device, std::string device_name,
                int analogue_subdevice, std::vector<InputReading> inputs,
                std::optional<int> digital_subdevice);

    std::optional<std::int32_t> sum_samples(int sample_count) override;
    DigitalInputReading digital_input() override;

    int analogue_input_count() const { return static_cast<int>(inputs_.size()); }

  private:
    void read_failed(std::string_view what, int error);

    std::unique_ptr<ComediDevice> device_;
    std::string device_name_;
    int analogue_subdevice_;
    std::vector<InputReading> inputs_;
    std::optional<int> digital_subdevice_;
    // Samples are read this many at a time: a reading of 100 is one instruction.
    std::array<std::uint32_t, 128> samples_{};
};

// The name a notice gives the device: its file name ("comedi0" for /dev/comedi0).
std::string comedi_device_name(std::string_view path);

// Opens the comedi device at path and sets up its board: the range and conversion of every
// analogue input, and the digital input if there is one. nullptr with one message
// "PROGRAM: ..." that says why and what to do.
std::unique_ptr<BoardAccess> open_comedi_board(std::string_view program_name,
                                               const std::string& path, ComediLayer& layer,
                                               std::string& error_message);

}  // namespace board
