// Sets the analogue outputs of a comedi device: comedi_output DEVICE SUBDEVICE RAW... writes
// RAW to channel 0, the next to channel 1 and so on, in range 0. comedi_test's analogue inputs
// read back what its outputs were given, so the test machine knows what the programs should show.
#include <fcntl.h>
#include <linux/comedi.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: comedi_output DEVICE SUBDEVICE RAW...\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto subdevice = static_cast<unsigned int>(std::strtoul(argv[2], nullptr, 10));
    for (int channel = 0; channel + 3 < argc; ++channel) {
        unsigned int raw = static_cast<unsigned int>(std::strtoul(argv[channel + 3], nullptr, 10));
        comedi_insn instruction{};
        instruction.insn = INSN_WRITE;
        instruction.n = 1;
        instruction.data = &raw;
        instruction.subdev = subdevice;
        instruction.chanspec = CR_PACK(static_cast<unsigned int>(channel), 0, AREF_GROUND);
        if (ioctl(fd, COMEDI_INSN, &instruction) < 0) {
            std::perror("comedi_output: INSN_WRITE");
            return 1;
        }
    }
    close(fd);
    return 0;
}
