// Standard descriptors made sure of at start.
#include "program/standard_descriptors.h"

#include <cstring>

namespace program {

bool ensure_standard_descriptors(core::SystemCalls& syscalls, std::string_view program_name,
                                 std::string& error_message) {
    constexpr const char* names[] = {"standard input", "standard output", "standard error"};
    for (int fd = 0; fd <= 2; ++fd) {
        if (syscalls.descriptor_is_open(fd)) {
            continue;
        }
        const auto use = fd == 0 ? core::NullDeviceUse::reading : core::NullDeviceUse::writing;
        // The lower descriptors are open by now, so the lowest free one is fd itself.
        int opened = -1;
        const int error = syscalls.open_null_device(use, opened);
        if (error != 0 || opened != fd) {
            if (error == 0) {
                syscalls.close(opened);
            }
            error_message.assign(program_name)
                .append(": ")
                .append(names[fd])
                .append(" is closed and /dev/null cannot stand in for it (")
                .append(error != 0 ? std::strerror(error)
                                   : "it did not open as descriptor " + std::to_string(fd))
                .append(")");
            return false;
        }
    }
    return true;
}

}  // namespace program
