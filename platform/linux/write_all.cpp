// Writing every byte of a text to a descriptor.
#include "platform/linux/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace linux_platform {

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace linux_platform
