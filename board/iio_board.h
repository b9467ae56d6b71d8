// A board made of converters behind the kernel's IIO framework: the single-ended voltage inputs
// of the devices named (in_voltageN_raw, in the order of N, device after device) are analogue
// inputs 0, 1, 2, ...; each sample, (raw + offset) x scale millivolts, becomes the
// installation's converter count.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_access.h"
#include "board/driver_board.h"
#include "board/iio_layer.h"
#include "board/sample_source.h"

namespace board {

// One DEVICE of --board=iio:DEVICE[+DEVICE...]: by its sysfs name ("iio:device0"), or by the
// driver's name attribute ("ads1015"), with "@N" for the Nth device of that name (from 0, in
// the order of the sysfs names' numbers).
struct IioDeviceName {
    std::string name;            // "iio:device0" or "ads1015"
    bool is_sysfs_name = false;  // name is a sysfs name
    std::optional<int> ordinal;  // the N of "@N"; a name without it must be the only one
    bool operator==(const IioDeviceName&) const = default;
};

// The text after "iio:", split at '+'. nullopt with a one-line reason when an item is empty or
// malformed, or names the same device twice.
std::optional<std::vector<IioDeviceName>> parse_iio_device_names(std::string_view text,
                                                                 std::string& error_message);

// The text of a name as written ("ads1015@1").
std::string iio_device_name_text(const IioDeviceName& name);

// Invariants: channels_ holds the analogue inputs in order, each with its open sample file and
// conversion; devices_ the devices they come from, by index.
class IioBoard final : public DriverBoard {
  public:
    struct Channel {
        int device = 0;         // into devices
        int sample_file = 0;    // as the device's open_sample_file gave it
        double offset = 0.0;    // added to the raw value
        double scale_mv = 1.0;  // millivolts a raw step
    };
    struct Device {
        std::string sysfs_name;  // "iio:device0"
        std::unique_ptr<IioDevice> device;
    };

    IioBoard(std::vector<Device> devices, std::vector<Channel> channels);

    std::optional<std::int32_t> sum_samples(int sample_count) override;
    DigitalInputReading digital_input() override;

    int analogue_input_count() const { return static_cast<int>(channels_.size()); }

  private:
    std::vector<Device> devices_;
    std::vector<Channel> channels_;
    // Samples are read this many at a time.
    std::array<std::int64_t, 128> samples_{};
};

// The converter count of one raw sample: (raw + offset) x scale_mv millivolts, as volts.
std::uint16_t iio_sample_count(std::int64_t raw, double offset, double scale_mv);

// Finds the devices named in the layer, learns their voltage inputs (and each one's scale and
// offset) and opens those inputs' raw attributes. nullptr with one message "PROGRAM: ..." that
// names what is missing.
std::unique_ptr<BoardAccess> open_iio_board(std::string_view program_name,
                                            const std::vector<IioDeviceName>& names,
                                            IioLayer& layer, std::string& error_message);

}  // namespace board
