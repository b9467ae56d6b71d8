// The kernel's comedi framework as the comedi board sees it: a device opened by path, asked
// about its subdevices and read with instructions. The real layer is the kernel's instruction
// interface (platform/linux); tests put a fake in its place.
//
// Calls that can fail give 0 on success or the errno value; nothing here throws.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace board {

enum class ComediSubdeviceKind { analogue_input, digital_input, digital_io, other };

struct ComediSubdevice {
    ComediSubdeviceKind kind = ComediSubdeviceKind::other;
    int channel_count = 0;
};

// One entry of a channel's range table: the span of its samples from 0 to the channel's
// largest sample, in volts when in_volts (else milliamperes or no unit).
struct ComediRange {
    double min_v = 0.0;
    double max_v = 0.0;
    bool in_volts = true;
};

class ComediDevice {
  public:
    virtual ~ComediDevice() = default;
    // The device's subdevices, by index.
    virtual int subdevices(std::vector<ComediSubdevice>& subdevices) = 0;
    // channel's range table (its own, where the channels of the subdevice differ).
    virtual int ranges(int subdevice, int channel, std::vector<ComediRange>& ranges) = 0;
    // channel's largest sample (its full-scale code).
    virtual int max_sample(int subdevice, int channel, std::uint32_t& max_sample) = 0;
    // One read instruction: samples.size() conversions of channel in range, as raw samples.
    virtual int read_samples(int subdevice, int channel, int range,
                             std::span<std::uint32_t> samples) = 0;
    // The subdevice's channels 0 to 31 as bits, bit n for channel n.
    virtual int read_bits(int subdevice, std::uint32_t& bits) = 0;
};

class ComediLayer {
  public:
    virtual ~ComediLayer() = default;
    // Opens the device file at path for reading and writing; device is set on success. ENOENT
    // for every path that is not a comedi device node the invoking user can look up (missing,
    // behind a folder the user cannot search, a link, anything but the driver's character
    // device), which is then never opened for reading or writing.
    virtual int open(const std::string& path, std::unique_ptr<ComediDevice>& device) = 0;
};

}  // namespace board
