// The one seam through which start-up's descriptor check, the port back ends and the privilege
// drop reach the system: every system call they make goes through here, so tests can swap in a
// fake and walk every path.
//
// Calls that can fail give 0 on success or the errno value; nothing here throws.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace core {

enum class PortPermission { off, on };

struct UserIds {
    uid_t real = 0;
    uid_t effective = 0;
    uid_t saved = 0;
};

struct GroupIds {
    gid_t real = 0;
    gid_t effective = 0;
    gid_t saved = 0;
};

// A user's account entry: its user id and its primary group.
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

enum class NullDeviceUse { reading, writing };

// Capability sets as 64-bit masks, bit n for capability n.
struct CapabilitySets {
    std::uint64_t effective = 0;
    std::uint64_t permitted = 0;
    std::uint64_t inheritable = 0;
};

class SystemCalls {
  public:
    virtual ~SystemCalls() = default;

    // Whether this machine has port instructions at all (x86 only).
    virtual bool has_port_instructions() const = 0;
    // ioperm(2) for port_count ports from first_port.
    virtual int ioperm(std::uint16_t first_port, std::uint32_t port_count,
                       PortPermission permission) = 0;
    // The in and out instructions; only for ports that ioperm has turned on.
    virtual std::uint8_t inb(std::uint16_t port) = 0;
    virtual void outb(std::uint16_t port, std::uint8_t value) = 0;

    // Whether fd is an open descriptor of this process.
    virtual bool descriptor_is_open(int fd) = 0;
    // /dev/null opened for use, at the lowest free descriptor, to stand in for a closed standard
    // descriptor; it is inherited across exec, as the standard descriptors are. fd is set.
    virtual int open_null_device(NullDeviceUse use, int& fd) = 0;
    // open(2) for reading and writing, close-on-exec; fd is set on success.
    virtual int open_read_write(const char* path, int& fd) = 0;
    // One byte at offset through pread(2) / pwrite(2).
    virtual int pread_byte(int fd, std::uint64_t offset, std::uint8_t& byte) = 0;
    virtual int pwrite_byte(int fd, std::uint64_t offset, std::uint8_t byte) = 0;
    virtual void close(int fd) = 0;

    virtual int getresuid(UserIds& ids) = 0;
    virtual int setresuid(const UserIds& ids) = 0;
    virtual int getresgid(GroupIds& ids) = 0;
    virtual int setresgid(const GroupIds& ids) = 0;
    // setgroups(2) with an empty list: no supplementary groups.
    virtual int clear_supplementary_groups() = 0;
    // prctl(PR_CAPBSET_DROP, capability): EINVAL past the kernel's last capability, EPERM
    // without CAP_SETPCAP.
    virtual int drop_from_bounding_set(int capability) = 0;
    // capset(2) of the calling process.
    virtual int capset(const CapabilitySets& sets) = 0;
    // prctl(PR_SET_NO_NEW_PRIVS, 1): no exec can grant privilege again.
    virtual int prctl_set_no_new_privs() = 0;

    // The environment variable's value; nullopt when it is not set.
    virtual std::optional<std::string> environment_variable(const char* name) = 0;
    // The account of the user called name (getpwnam(3)); nullopt when there is none.
    virtual std::optional<Account> look_up_user(const char* name) = 0;
    // The name of the user with uid (getpwuid(3)); nullopt when the system knows none.
    virtual std::optional<std::string> user_name_of(std::uint32_t uid) = 0;

    // The running binary's path (for the setcap hint); empty when it cannot be found.
    virtual std::string executable_path() = 0;
};

}  // namespace core
