// The IIO layer on Linux: the devices' folders in sysfs, each looked up under
// SYSFS/bus/iio/devices only and never through a link that leads outside SYSFS/devices, where
// the kernel keeps them; every attribute opened in its device's folder without following a link.
//
// A raw attribute is read with pread at offset 0 (each read asks the driver again) through
// BoundedReads, on a thread of the device's own, so that a read the driver does not finish
// fails the reading after board::iio_sample_timeout_ms instead of holding the program.
#pragma once

#include <string>

#include "board/iio_layer.h"

namespace linux_platform {

class LinuxIioLayer final : public board::IioLayer {
  public:
    // sysfs_root: where sysfs is mounted; tests give a tree of their own.
    explicit LinuxIioLayer(std::string sysfs_root = "/sys");

    int device_names(std::vector<std::string>& names) override;
    int open_device(const std::string& name, std::unique_ptr<board::IioDevice>& device) override;

  private:
    std::string sysfs_root_;
};

}  // namespace linux_platform
