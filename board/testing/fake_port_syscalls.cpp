// The fake system-call seam for tests.
#include "board/testing/fake_port_syscalls.h"

#include <cerrno>

namespace board::testing {

namespace {

// Plays the system calls for port access, user and group ids and privileges against plain members
// that a test sets and inspects. Calls that change the process or open and close files add a line
// of text to one shared list, so their order can be checked, while port reads and writes are
// counted and marked by port instead. A port is reached either by inb and outb, which need ioperm
// to have enabled it, or by pread_byte and pwrite_byte, which need the file to be open. Both ways
// end at the same optional hardware, and a read without any gives 0xFF.
std::string three(unsigned a, unsigned b, unsigned c) {
    return std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c);
}

}  // namespace

int FakePortSyscalls::ioperm(std::uint16_t first_port, std::uint32_t port_count,
                             PortPermission permission) {
    const bool on = permission == PortPermission::on;
    calls.push_back("ioperm(" + std::to_string(first_port) + ", " + std::to_string(port_count) +
                    (on ? ", on)" : ", off)"));
    // The end is exclusive: port 65535 with a count of 1 gives 65536 and passes, a count of 2 is
    // refused. The refused call is already in the list.
    if (first_port + port_count > 65536) {
        return EINVAL;
    }
    // Turning ports off needs no privilege and does not fail.
    if (on && ioperm_on_error != 0) {
        return ioperm_on_error;
    }
    // The counter is 32 bits wide because it must reach 65536 to end a range that includes the
    // last port; 16 bits would wrap to 0.
    for (std::uint32_t port = first_port; port < first_port + port_count; ++port) {
        ports_enabled.set(port, on);
    }
    return 0;
}

void FakePortSyscalls::touch(std::uint16_t port) {
    ++port_accesses;
    ports_touched.set(port);
}

std::uint8_t FakePortSyscalls::inb(std::uint16_t port) {
    // Counted before the permission check, so a refused access shows in both port_accesses and
    // accesses_without_permission.
    touch(port);
    if (!ports_enabled.test(port)) {
        ++accesses_without_permission;
        return 0xFF;
    }
    return hardware != nullptr ? hardware->read_port(port) : 0xFF;
}

void FakePortSyscalls::outb(std::uint16_t port, std::uint8_t value) {
    touch(port);
    if (!ports_enabled.test(port)) {
        ++accesses_without_permission;
        return;
    }
    if (hardware != nullptr) {
        hardware->write_port(port, value);
    }
}

int FakePortSyscalls::open_read_write(const char* path, int& fd) {
    calls.push_back(std::string("open(") + path + ")");
    if (open_error != 0) {
        return open_error;
    }
    // Each open gives the same descriptor, and open_files tells how many are still to be closed.
    fd = dev_port_fd;
    ++open_files;
    return 0;
}

int FakePortSyscalls::pread_byte(int fd, std::uint64_t offset, std::uint8_t& byte) {
    // The offset is checked before it is narrowed to 16 bits; otherwise 66332 would pass as port
    // 796. A call refused here touches no port.
    if (fd != dev_port_fd || open_files == 0 || offset > 65535) {
        return EBADF;
    }
    const auto port = static_cast<std::uint16_t>(offset);
    touch(port);
    if (pread_error != 0) {
        return pread_error;
    }
    byte = hardware != nullptr ? hardware->read_port(port) : 0xFF;
    return 0;
}

int FakePortSyscalls::pwrite_byte(int fd, std::uint64_t offset, std::uint8_t byte) {
    if (fd != dev_port_fd || open_files == 0 || offset > 65535) {
        return EBADF;
    }
    const auto port = static_cast<std::uint16_t>(offset);
    // Touched before the error is given, so a failing write still counts as an access although the
    // hardware never sees it.
    touch(port);
    if (pwrite_error != 0) {
        return pwrite_error;
    }
    if (hardware != nullptr) {
        hardware->write_port(port, byte);
    }
    return 0;
}

void FakePortSyscalls::close(int fd) {
    calls.push_back("close(" + std::to_string(fd) + ")");
    // A surplus close is listed but leaves the count at 0.
    if (fd == dev_port_fd && open_files > 0) {
        --open_files;
    }
}

int FakePortSyscalls::getresuid(UserIds& ids) {
    ids = user_ids;
    return 0;
}

int FakePortSyscalls::setresuid(const UserIds& ids) {
    calls.push_back("setresuid(" + three(ids.real, ids.effective, ids.saved) + ")");
    if (setresuid_error != 0) {
        return setresuid_error;
    }
    // With this flag set the call reports success yet changes nothing, which only a caller that
    // reads the ids back can notice.
    if (!ids_ignore_set_calls) {
        user_ids = ids;
    }
    return 0;
}

int FakePortSyscalls::getresgid(GroupIds& ids) {
    ids = group_ids;
    return 0;
}

int FakePortSyscalls::setresgid(const GroupIds& ids) {
    calls.push_back("setresgid(" + three(ids.real, ids.effective, ids.saved) + ")");
    if (setresgid_error != 0) {
        return setresgid_error;
    }
    if (!ids_ignore_set_calls) {
        group_ids = ids;
    }
    return 0;
}

int FakePortSyscalls::capset(const CapabilitySets& sets) {
    calls.push_back("capset(effective " + std::to_string(sets.effective) + ", permitted " +
                    std::to_string(sets.permitted) + ", inheritable " +
                    std::to_string(sets.inheritable) + ")");
    if (capset_error != 0) {
        return capset_error;
    }
    capabilities = sets;
    return 0;
}

int FakePortSyscalls::prctl_set_no_new_privs() {
    calls.push_back("prctl(PR_SET_NO_NEW_PRIVS, 1)");
    if (prctl_error != 0) {
        return prctl_error;
    }
    no_new_privs = true;
    return 0;
}

}  // namespace board::testing
