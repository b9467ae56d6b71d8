// The comedi layer on Linux: the kernel's comedi instruction interface, through ioctl on the
// device file, with no library between (a binary that may carry a capability maps nothing it
// does not need).
#pragma once

#include "board/comedi_layer.h"

namespace linux_platform {

class LinuxComediLayer final : public board::ComediLayer {
  public:
    int open(const std::string& path, std::unique_ptr<board::ComediDevice>& device) override;
};

}  // namespace linux_platform
