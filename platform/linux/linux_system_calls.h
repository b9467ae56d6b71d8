// The real system calls behind the port seam, on Linux.
#pragma once

#include "core/system_calls.h"

namespace linux_platform {

// Puts the real process behind the core::SystemCalls interface: changes of ids, capabilities and
// port permission act on the running program itself. The class keeps no state of its own, so what
// one call leaves behind for the next is held by the kernel. Descriptors handed out belong to the
// caller, who gives them back through close.
class LinuxSystemCalls final : public core::SystemCalls {
  public:
    bool has_port_instructions() const override;
    int ioperm(std::uint16_t first_port, std::uint32_t port_count,
               core::PortPermission permission) override;
    std::uint8_t inb(std::uint16_t port) override;
    void outb(std::uint16_t port, std::uint8_t value) override;

    bool descriptor_is_open(int fd) override;
    bool is_terminal(int fd) override;
    int make_pipe(int& read_fd, int& write_fd) override;
    int open_null_device(core::NullDeviceUse use, int& fd) override;
    int open_read_write(const char* path, int& fd) override;
    int pread_byte(int fd, std::uint64_t offset, std::uint8_t& byte) override;
    int pwrite_byte(int fd, std::uint64_t offset, std::uint8_t byte) override;
    void close(int fd) override;

    int getresuid(core::UserIds& ids) override;
    // Giving up root here normally takes away the capabilities that setresgid,
    // clear_supplementary_groups and drop_from_bounding_set need, so those have to come first.
    int setresuid(const core::UserIds& ids) override;
    int getresgid(core::GroupIds& ids) override;
    int setresgid(const core::GroupIds& ids) override;
    int clear_supplementary_groups() override;
    int drop_from_bounding_set(int capability) override;
    int capset(const core::CapabilitySets& sets) override;
    int prctl_set_no_new_privs() override;

    std::optional<std::string> environment_variable(const char* name) override;
    std::optional<core::Account> look_up_user(const char* name) override;
    std::optional<std::string> user_name_of(std::uint32_t uid) override;

    std::string executable_path() override;
};

}  // namespace linux_platform
