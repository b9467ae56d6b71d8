// A fake of the comedi layer for tests: one device whose subdevices, ranges, samples and
// errors a test sets up (and may change after the open), and a log of the reads asked of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/comedi_layer.h"

namespace board::testing {

struct FakeComediRead {
    int subdevice = 0;
    int channel = 0;
    int range = 0;
    std::size_t sample_count = 0;
    bool operator==(const FakeComediRead&) const = default;
};

// What the device holds and how it answers (0: success, otherwise the errno given back).
struct FakeComediDeviceState {
    // As comedi_test: eight analogue inputs with the ranges -10..10 V and -5..5 V, then an
    // analogue output subdevice.
    std::vector<ComediSubdevice> subdevices = {{ComediSubdeviceKind::analogue_input, 8},
                                               {ComediSubdeviceKind::other, 8}};
    std::vector<ComediRange> ranges = {{-10.0, 10.0, true}, {-5.0, 5.0, true}};
    std::map<int, std::vector<ComediRange>> channel_ranges;  // where a channel's own differ
    std::uint32_t max_sample = 65535;
    // The raw sample of channel in range; by default the middle of the scale.
    std::function<std::uint32_t(int channel, int range)> sample = [](int, int) { return 32768U; };
    std::uint32_t bits = 0;

    int subdevices_error = 0;
    int ranges_error = 0;
    int read_error = 0;
    int bits_error = 0;

    std::vector<FakeComediRead> reads;
    int bits_reads = 0;
    bool open = false;  // the device is open and not yet closed
};

class FakeComediLayer final : public ComediLayer {
  public:
    int open_error = 0;
    std::string opened_path;
    std::shared_ptr<FakeComediDeviceState> state = std::make_shared<FakeComediDeviceState>();

    int open(const std::string& path, std::unique_ptr<ComediDevice>& device) override;
};

}  // namespace board::testing
