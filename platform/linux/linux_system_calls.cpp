// The real system calls behind the port seam: the only file that uses the port instructions.
#include "platform/linux/linux_system_calls.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Carries out the calls of core::SystemCalls through the kernel and the C library. Methods
// returning int give 0 or an errno value, never -1, while lookups that find nothing give nullopt.
// The port instructions are compiled in on x86 only; has_port_instructions tells which build this
// is, since inb and outb have no way to report that they did nothing.
#define BOARD_HAS_PORT_INSTRUCTIONS 1
#else
#define BOARD_HAS_PORT_INSTRUCTIONS 0
#endif

namespace linux_platform {

namespace {

// Takes the call's result directly, so that nothing runs in between that could overwrite errno.
int error_of(long result) {
    return result < 0 ? errno : 0;
}

}  // namespace

bool LinuxSystemCalls::has_port_instructions() const {
    return BOARD_HAS_PORT_INSTRUCTIONS != 0;
}

int LinuxSystemCalls::ioperm(std::uint16_t first_port, std::uint32_t port_count,
                             core::PortPermission permission) {
#if BOARD_HAS_PORT_INSTRUCTIONS
    return error_of(
        ::ioperm(first_port, port_count, permission == core::PortPermission::on ? 1 : 0));
#else
    static_cast<void>(first_port);
    static_cast<void>(port_count);
    static_cast<void>(permission);
    return ENOSYS;
#endif
}

std::uint8_t LinuxSystemCalls::inb(std::uint16_t port) {
#if BOARD_HAS_PORT_INSTRUCTIONS
    return ::inb(port);
#else
    static_cast<void>(port);
    // A fixed value, not a reading: only has_port_instructions tells it apart from a port that
    // really holds 0xFF.
    return 0xFF;
#endif
}

void LinuxSystemCalls::outb(std::uint16_t port, std::uint8_t value) {
#if BOARD_HAS_PORT_INSTRUCTIONS
    ::outb(value, port);
#else
    static_cast<void>(port);
    static_cast<void>(value);
#endif
}

bool LinuxSystemCalls::descriptor_is_open(int fd) {
    // F_GETFD changes nothing on the descriptor. Only EBADF means closed; a failure for another
    // reason still counts as open.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

bool LinuxSystemCalls::is_terminal(int fd) {
    return ::isatty(fd) == 1;
}

int LinuxSystemCalls::make_pipe(int& read_fd, int& write_fd) {
    int fds[2];
    // A read from the empty pipe or a write to the full one fails with EAGAIN instead of waiting.
    // pipe2 sets both flags as it creates the pipe, so a fork and exec on another thread cannot
    // inherit the ends in between.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return errno;
    }
    read_fd = fds[0];
    write_fd = fds[1];
    return 0;
}

int LinuxSystemCalls::open_null_device(core::NullDeviceUse use, int& fd) {
    // No O_CLOEXEC: this stands in for a standard descriptor, which a child would inherit.
    const int opened =
        ::open("/dev/null", use == core::NullDeviceUse::reading ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
        return errno;
    }
    fd = opened;
    return 0;
}

int LinuxSystemCalls::open_read_write(const char* path, int& fd) {
    const int opened = ::open(path, O_RDWR | O_CLOEXEC);
    if (opened < 0) {
        return errno;
    }
    fd = opened;
    return 0;
}

int LinuxSystemCalls::pread_byte(int fd, std::uint64_t offset, std::uint8_t& byte) {
    // pread takes the offset with the call and leaves the file position alone, so no seek is
    // needed first.
    const ssize_t count = ::pread(fd, &byte, 1, static_cast<off_t>(offset));
    if (count < 0) {
        return errno;
    }
    // A count of 0, as at end of file, sets no errno; EIO stands in so that the caller never takes
    // an unread byte for a good one.
    return count == 1 ? 0 : EIO;
}

int LinuxSystemCalls::pwrite_byte(int fd, std::uint64_t offset, std::uint8_t byte) {
    const ssize_t count = ::pwrite(fd, &byte, 1, static_cast<off_t>(offset));
    if (count < 0) {
        return errno;
    }
    return count == 1 ? 0 : EIO;
}

void LinuxSystemCalls::close(int fd) {
    ::close(fd);
}

int LinuxSystemCalls::getresuid(core::UserIds& ids) {
    return error_of(::getresuid(&ids.real, &ids.effective, &ids.saved));
}

int LinuxSystemCalls::setresuid(const core::UserIds& ids) {
    return error_of(::setresuid(ids.real, ids.effective, ids.saved));
}

int LinuxSystemCalls::getresgid(core::GroupIds& ids) {
    return error_of(::getresgid(&ids.real, &ids.effective, &ids.saved));
}

int LinuxSystemCalls::setresgid(const core::GroupIds& ids) {
    return error_of(::setresgid(ids.real, ids.effective, ids.saved));
}

int LinuxSystemCalls::clear_supplementary_groups() {
    return error_of(::setgroups(0, nullptr));
}

int LinuxSystemCalls::drop_from_bounding_set(int capability) {
    // Cannot be undone for the calling thread. A capability number the kernel does not know gives
    // EINVAL.
    return error_of(::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0));
}

int LinuxSystemCalls::capset(const core::CapabilitySets& sets) {
    // Version 3 takes the 64 capability bits as two 32-bit halves, low half first.
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    // Pid 0 means the calling thread.
    header.pid = 0;
    __user_cap_data_struct data[2]{};
    for (int half = 0; half < 2; ++half) {
        // Shifts of 0 and 32: capability 38 is bit 38 of the set, so it lands in data[1] as bit 38
        // - 32 = 6. The casts cut off the bits above each half.
        const int shift = 32 * half;
        data[half].effective = static_cast<__u32>(sets.effective >> shift);
        data[half].permitted = static_cast<__u32>(sets.permitted >> shift);
        data[half].inheritable = static_cast<__u32>(sets.inheritable >> shift);
    }
    return error_of(::syscall(SYS_capset, &header, data));
}

int LinuxSystemCalls::prctl_set_no_new_privs() {
    // Once set, this stays set and passes to children through fork and exec. The kernel refuses
    // the call with EINVAL unless the unused arguments are 0.
    return error_of(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0));
}

std::optional<std::string> LinuxSystemCalls::environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // A variable set to nothing gives an empty string, which differs from the nullopt of an unset
    // one.
    return std::string(value);
}

std::optional<core::Account> LinuxSystemCalls::look_up_user(const char* name) {
    // The entry lies in storage the C library reuses at the next lookup, so the ids are copied
    // out. A null entry means an unknown name or a failed lookup; the two are not told apart.
    const passwd* entry = ::getpwnam(name);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return core::Account{entry->pw_uid, entry->pw_gid};
}

std::optional<std::string> LinuxSystemCalls::user_name_of(std::uint32_t uid) {
    const passwd* entry = ::getpwuid(static_cast<uid_t>(uid));
    if (entry == nullptr || entry->pw_name == nullptr) {
        return std::nullopt;
    }
    return std::string(entry->pw_name);
}

std::string LinuxSystemCalls::executable_path() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    // readlink writes no terminating null, so the string is built from the length.
    return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace linux_platform
