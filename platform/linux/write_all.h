// Writing every byte of a text to a descriptor, for the terminal's output and its way back.
#pragma once

#include <cstddef>
#include <string_view>

namespace linux_platform {

// Writes size bytes from data to fd, again after a short write or a signal (EINTR), and gives
// up at any other error: a terminal that is gone takes nothing more. Async-signal-safe (write()
// alone), so the signal handlers' way back may use it.
void write_all(int fd, const char* data, std::size_t size);
inline void write_all(int fd, std::string_view bytes) {
    write_all(fd, bytes.data(), bytes.size());
}

}  // namespace linux_platform
