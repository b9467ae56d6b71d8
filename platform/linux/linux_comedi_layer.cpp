// The comedi layer on Linux: ioctl on the device file, as linux/comedi.h defines it.
#include "platform/linux/linux_comedi_layer.h"

#include <fcntl.h>
#include <linux/comedi.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace linux_platform {

namespace {

board::ComediSubdeviceKind kind_of(unsigned int type) {
    switch (type) {
        case COMEDI_SUBD_AI:
            return board::ComediSubdeviceKind::analogue_input;
        case COMEDI_SUBD_DI:
            return board::ComediSubdeviceKind::digital_input;
        case COMEDI_SUBD_DIO:
            return board::ComediSubdeviceKind::digital_io;
        default:
            return board::ComediSubdeviceKind::other;
    }
}

// The analogue reference a read asks for: ground where the subdevice offers it (single-ended
// inputs against the board's ground, as the installation's converter measured), else the first
// it offers.
unsigned int reference_of(unsigned int subdevice_flags) {
    if ((subdevice_flags & SDF_GROUND) != 0) {
        return AREF_GROUND;
    }
    if ((subdevice_flags & SDF_COMMON) != 0) {
        return AREF_COMMON;
    }
    if ((subdevice_flags & SDF_DIFF) != 0) {
        return AREF_DIFF;
    }
    if ((subdevice_flags & SDF_OTHER) != 0) {
        return AREF_OTHER;
    }
    return AREF_GROUND;
}

// An ioctl, again after a signal's interruption; 0 or the errno.
int control(int fd, unsigned long request, void* argument) {
    for (;;) {
        if (::ioctl(fd, request, argument) >= 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

class LinuxComediDevice final : public board::ComediDevice {
  public:
    explicit LinuxComediDevice(int fd) : fd_(fd) {}
    ~LinuxComediDevice() override { ::close(fd_); }
    LinuxComediDevice(const LinuxComediDevice&) = delete;
    LinuxComediDevice& operator=(const LinuxComediDevice&) = delete;

    int subdevices(std::vector<board::ComediSubdevice>& subdevices) override {
        comedi_devinfo device_info{};
        if (const int error = control(fd_, COMEDI_DEVINFO, &device_info); error != 0) {
            return error;
        }
        info_.assign(device_info.n_subdevs, comedi_subdinfo{});
        if (!info_.empty()) {
            if (const int error = control(fd_, COMEDI_SUBDINFO, info_.data()); error != 0) {
                info_.clear();
                return error;
            }
        }
        subdevices.clear();
        for (const comedi_subdinfo& info : info_) {
            subdevices.push_back({kind_of(info.type), static_cast<int>(info.n_chan)});
        }
        return 0;
    }

    int ranges(int subdevice, int channel, std::vector<board::ComediRange>& ranges) override {
        const comedi_subdinfo* info = known(subdevice, channel);
        if (info == nullptr) {
            return EINVAL;
        }
        unsigned int range_type = info->range_type;
        if ((info->subd_flags & SDF_RANGETYPE) != 0) {
            std::vector<unsigned int> range_types(info->n_chan);
            comedi_chaninfo channel_info{};
            channel_info.subdev = static_cast<unsigned int>(subdevice);
            channel_info.rangelist = range_types.data();
            if (const int error = control(fd_, COMEDI_CHANINFO, &channel_info); error != 0) {
                return error;
            }
            range_type = range_types[static_cast<std::size_t>(channel)];
        }
        std::vector<comedi_krange> table(RANGE_LENGTH(range_type));
        ranges.clear();
        if (table.empty()) {
            return 0;
        }
        comedi_rangeinfo range_info{};
        range_info.range_type = range_type;
        range_info.range_ptr = table.data();
        if (const int error = control(fd_, COMEDI_RANGEINFO, &range_info); error != 0) {
            return error;
        }
        for (const comedi_krange& range : table) {
            // Millionths of the unit; a range against an external reference has no fixed
            // voltage.
            const bool in_volts =
                (range.flags & 0xFF) == UNIT_volt && (range.flags & RF_EXTERNAL) == 0;
            ranges.push_back({static_cast<double>(range.min) / 1e6,
                              static_cast<double>(range.max) / 1e6, in_volts});
        }
        return 0;
    }

    int max_sample(int subdevice, int channel, std::uint32_t& max_sample) override {
        const comedi_subdinfo* info = known(subdevice, channel);
        if (info == nullptr) {
            return EINVAL;
        }
        if ((info->subd_flags & SDF_MAXDATA) == 0) {
            max_sample = info->maxdata;
            return 0;
        }
        std::vector<unsigned int> max_samples(info->n_chan);
        comedi_chaninfo channel_info{};
        channel_info.subdev = static_cast<unsigned int>(subdevice);
        channel_info.maxdata_list = max_samples.data();
        if (const int error = control(fd_, COMEDI_CHANINFO, &channel_info); error != 0) {
            return error;
        }
        max_sample = max_samples[static_cast<std::size_t>(channel)];
        return 0;
    }

    int read_samples(int subdevice, int channel, int range,
                     std::span<std::uint32_t> samples) override {
        const comedi_subdinfo* info = known(subdevice, channel);
        if (info == nullptr) {
            return EINVAL;
        }
        static_assert(sizeof(unsigned int) == sizeof(std::uint32_t));
        comedi_insn instruction{};
        instruction.insn = INSN_READ;
        instruction.n = static_cast<unsigned int>(samples.size());
        instruction.data = reinterpret_cast<unsigned int*>(samples.data());
        instruction.subdev = static_cast<unsigned int>(subdevice);
        instruction.chanspec =
            CR_PACK(static_cast<unsigned int>(channel), static_cast<unsigned int>(range),
                    reference_of(info->subd_flags));
        // The instruction's result is the count of samples taken; fewer than asked for is a
        // failed read.
        for (;;) {
            const int taken = ::ioctl(fd_, COMEDI_INSN, &instruction);
            if (taken >= 0) {
                return static_cast<std::size_t>(taken) == samples.size() ? 0 : EIO;
            }
            if (errno != EINTR) {
                return errno;
            }
        }
    }

    int read_bits(int subdevice, std::uint32_t& bits) override {
        if (known(subdevice, 0) == nullptr) {
            return EINVAL;
        }
        // data[0]: the mask of bits to write (none), data[1]: the bits read back.
        unsigned int data[2] = {0, 0};
        comedi_insn instruction{};
        instruction.insn = INSN_BITS;
        instruction.n = 2;
        instruction.data = data;
        instruction.subdev = static_cast<unsigned int>(subdevice);
        if (const int error = control(fd_, COMEDI_INSN, &instruction); error != 0) {
            return error;
        }
        bits = data[1];
        return 0;
    }

  private:
    // The subdevice's information, when subdevice and channel are the device's.
    const comedi_subdinfo* known(int subdevice, int channel) const {
        if (subdevice < 0 || static_cast<std::size_t>(subdevice) >= info_.size()) {
            return nullptr;
        }
        const comedi_subdinfo& info = info_[static_cast<std::size_t>(subdevice)];
        if (channel < 0 || static_cast<unsigned int>(channel) >= info.n_chan) {
            return nullptr;
        }
        return &info;
    }

    int fd_;
    std::vector<comedi_subdinfo> info_;  // as subdevices() last learned it
};

}  // namespace

int LinuxComediLayer::open(const std::string& path, std::unique_ptr<board::ComediDevice>& device) {
    // The path as the invoking user could look it up: access checks with the real ids and, for
    // a user other than root, without the capabilities the binary may carry (no flags: the
    // kernel's own check, never a library's emulation with the effective ids). Whatever fails
    // here is the one refusal, so that the answer does not tell a file in a folder the user
    // cannot search from one that is not there. A link at the end is refused below.
    if (::faccessat(AT_FDCWD, path.c_str(), F_OK, 0) != 0) {
        return ENOENT;
    }
    // The node itself, without opening it (O_PATH opens no device and wakes no FIFO reader):
    // only a character device of the comedi driver, never a link.
    const int node = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (node < 0) {
        return ENOENT;
    }
    struct stat looked_up {};
    const bool is_comedi_node = ::fstat(node, &looked_up) == 0 && S_ISCHR(looked_up.st_mode) &&
                                major(looked_up.st_rdev) == COMEDI_MAJOR;
    if (!is_comedi_node) {
        ::close(node);
        return ENOENT;
    }
    // That same node opened for use: through its descriptor's entry in /proc, which names the
    // node itself whatever the path names by now; by the path again where /proc is not there.
    const std::string same_node = "/proc/self/fd/" + std::to_string(node);
    int fd = ::open(same_node.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    }
    const int open_error = errno;
    ::close(node);
    if (fd < 0) {
        return open_error;
    }
    // The node opened must be the one looked at.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) ||
        opened.st_rdev != looked_up.st_rdev || opened.st_dev != looked_up.st_dev ||
        opened.st_ino != looked_up.st_ino) {
        ::close(fd);
        return ENOENT;
    }
    device = std::make_unique<LinuxComediDevice>(fd);
    return 0;
}

}  // namespace linux_platform
