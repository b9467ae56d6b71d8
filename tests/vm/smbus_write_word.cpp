// Writes one SMBus word to a register of a chip on an I2C bus, through i2c-dev:
// smbus_write_word BUS_DEVICE ADDRESS REGISTER WORD (numbers in C notation). The address is
// taken even while a driver holds it, as i2c-stub's chips are by the drivers bound to them: the
// stub keeps the word, and the driver reads it back.
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: smbus_write_word BUS_DEVICE ADDRESS REGISTER WORD\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (ioctl(fd, I2C_SLAVE_FORCE, std::strtol(argv[2], nullptr, 0)) != 0) {
        std::perror("I2C_SLAVE_FORCE");
        return 1;
    }
    i2c_smbus_data data{};
    data.word = static_cast<__u16>(std::strtoul(argv[4], nullptr, 0));
    i2c_smbus_ioctl_data request{};
    request.read_write = I2C_SMBUS_WRITE;
    request.command = static_cast<__u8>(std::strtoul(argv[3], nullptr, 0));
    request.size = I2C_SMBUS_WORD_DATA;
    request.data = &data;
    if (ioctl(fd, I2C_SMBUS, &request) != 0) {
        std::perror("I2C_SMBUS");
        return 1;
    }
    return 0;
}
