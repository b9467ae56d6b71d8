// The kernel's IIO framework as the IIO board sees it: devices in sysfs, each a folder of
// attributes; the small ones (name, scales, offsets) read once at start, the raw attributes of
// the voltage inputs read for samples. The real layer is sysfs under /sys/bus/iio/devices
// (platform/linux); tests give it a tree in a temporary folder.
//
// Calls that can fail give 0 on success or the errno value; nothing here throws.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace board {

// How long one read of a raw attribute may take before the reading fails (ETIMEDOUT). A read
// starts or fetches one conversion: 1.1 ms on the fastest converters of this kind, 125 ms at
// the slowest rate of a 16-bit one (8 samples a second), twice that when the input has just
// been switched. A device whose read is still under way after this answers no later reading
// until that read has ended.
inline constexpr int iio_sample_timeout_ms = 500;

class IioDevice {
  public:
    virtual ~IioDevice() = default;
    // The names of the entries in the device's folder.
    virtual int attribute_names(std::vector<std::string>& names) = 0;
    // A small attribute's text, without its line end.
    virtual int read_attribute(const std::string& attribute, std::string& text) = 0;
    // Opens a raw attribute, kept open for the run; sample_file then names it to read_samples.
    virtual int open_sample_file(const std::string& attribute, int& sample_file) = 0;
    // samples.size() reads of the sample file, each one value. ENODEV once the device has gone;
    // ETIMEDOUT when a read did not end within iio_sample_timeout_ms; EBADMSG for a text that is
    // not a whole number.
    virtual int read_samples(int sample_file, std::span<std::int64_t> samples) = 0;
};

class IioLayer {
  public:
    virtual ~IioLayer() = default;
    // The sysfs names of the devices ("iio:device0", ...), in any order.
    virtual int device_names(std::vector<std::string>& names) = 0;
    // Opens the device of that sysfs name; device is set on success. ELOOP for an entry that
    // leads outside the kernel's own device folders.
    virtual int open_device(const std::string& name, std::unique_ptr<IioDevice>& device) = 0;
};

}  // namespace board
