// The fake system-call seam for tests.
#include "core/testing/fake_system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace core::testing {

namespace {

// Calls here typically note themselves in calls, give back the errno a test has set, and only then
// change the fake's state, so a failed call leaves ids, sets and descriptors as they were. Later
// calls depend on that state: once setresuid has emptied the effective capabilities, dropping
// groups or bounding-set entries gives EPERM, and byte reads and writes need a descriptor that
// stands for /dev/port. Both ways to the ports pass through touch and, when let through, reach the
// same hardware.
std::string three(unsigned a, unsigned b, unsigned c) {
    return std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c);
}

}  // namespace

int FakeSystemCalls::ioperm(std::uint16_t first_port, std::uint32_t port_count,
                            core::PortPermission permission) {
    const bool on = permission == core::PortPermission::on;
    calls.push_back("ioperm(" + std::to_string(first_port) + ", " + std::to_string(port_count) +
                    (on ? ", on)" : ", off)"));
    // The range may end at port 65535 but not pass it: 65533 with 3 ports sums to 65536 and is
    // accepted, 65534 with 3 is refused before the bitmap is touched.
    if (first_port + port_count > 65536) {
        return EINVAL;
    }
    // Turning ports off needs no privilege and does not fail.
    if (on && ioperm_on_error != 0) {
        return ioperm_on_error;
    }
    for (std::uint32_t port = first_port; port < first_port + port_count; ++port) {
        ports_enabled.set(port, on);
    }
    return 0;
}

void FakeSystemCalls::touch(std::uint16_t port) {
    ++port_accesses;
    ports_touched.set(port);
}

std::uint8_t FakeSystemCalls::inb(std::uint16_t port) {
    // Noted before the permission check, so a refused access still shows in ports_touched and
    // port_accesses.
    touch(port);
    if (!ports_enabled.test(port)) {
        ++accesses_without_permission;
        return 0xFF;
    }
    return hardware != nullptr ? hardware->read_port(port) : 0xFF;
}

void FakeSystemCalls::outb(std::uint16_t port, std::uint8_t value) {
    touch(port);
    if (!ports_enabled.test(port)) {
        ++accesses_without_permission;
        return;
    }
    if (hardware != nullptr) {
        hardware->write_port(port, value);
    }
}

int FakeSystemCalls::lowest_free_descriptor() const {
    int fd = 0;
    // With 0, 1 and 2 open this gives 3; once 0 has been closed it gives 0, which is how a null
    // device comes to stand in for a closed standard descriptor.
    while (descriptors.count(fd) != 0) {
        ++fd;
    }
    return fd;
}

bool FakeSystemCalls::is_dev_port(int fd) const {
    const auto found = descriptors.find(fd);
    return found != descriptors.end() && found->second == "/dev/port";
}

bool FakeSystemCalls::has_effective(int capability) const {
    // The shift binds tighter than the mask: for capability 6 this moves bit 6 down to bit 0 and
    // tests it.
    return (capabilities.effective >> capability & 1u) != 0;
}

int FakeSystemCalls::open_null_device(core::NullDeviceUse use, int& fd) {
    const bool reading = use == core::NullDeviceUse::reading;
    calls.push_back(std::string("open(/dev/null, ") + (reading ? "read" : "write") + ")");
    if (null_open_error != 0) {
        return null_open_error;
    }
    fd = lowest_free_descriptor();
    descriptors[fd] = "/dev/null";
    return 0;
}

int FakeSystemCalls::open_read_write(const char* path, int& fd) {
    calls.push_back(std::string("open(") + path + ")");
    if (open_error != 0) {
        return open_error;
    }
    fd = lowest_free_descriptor();
    descriptors[fd] = path;
    ++open_files;
    return 0;
}

int FakeSystemCalls::pread_byte(int fd, std::uint64_t offset, std::uint8_t& byte) {
    // The offset is checked before it is narrowed to 16 bits; otherwise 65536 would wrap round to
    // port 0.
    if (!is_dev_port(fd) || offset > 65535) {
        return EBADF;
    }
    const auto port = static_cast<std::uint16_t>(offset);
    // The port counts as touched even when pread_error then fails the read.
    touch(port);
    if (pread_error != 0) {
        return pread_error;
    }
    byte = hardware != nullptr ? hardware->read_port(port) : 0xFF;
    return 0;
}

int FakeSystemCalls::pwrite_byte(int fd, std::uint64_t offset, std::uint8_t byte) {
    if (!is_dev_port(fd) || offset > 65535) {
        return EBADF;
    }
    const auto port = static_cast<std::uint16_t>(offset);
    touch(port);
    if (pwrite_error != 0) {
        return pwrite_error;
    }
    if (hardware != nullptr) {
        hardware->write_port(port, byte);
    }
    return 0;
}

void FakeSystemCalls::close(int fd) {
    calls.push_back("close(" + std::to_string(fd) + ")");
    // Must come before the erase, since is_dev_port looks the descriptor up in the map.
    if (is_dev_port(fd)) {
        --open_files;
    }
    descriptors.erase(fd);
}

namespace {
// Takes one cue off the front per call. With cues {0, EPERM} the first call succeeds, the second
// fails with EPERM, and the third finds the queue empty and succeeds.
int next_cue(std::deque<int>& cues) {
    if (cues.empty()) {
        return 0;
    }
    const int cue = cues.front();
    cues.pop_front();
    return cue;
}
}  // namespace

int FakeSystemCalls::make_pipe(int& read_fd, int& write_fd) {
    calls.push_back("pipe()");
    if (pipe_error != 0) {
        return pipe_error;
    }
    int fds[2];
    // Non-blocking, so a signal handler writing to a full pipe gets an error back instead of
    // hanging.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return errno;
    }
    read_fd = fds[0];
    write_fd = fds[1];
    return 0;
}

int FakeSystemCalls::getresuid(core::UserIds& ids) {
    if (const int error = next_cue(getresuid_cues); error != 0) {
        return error;
    }
    ids = user_ids;
    return 0;
}

int FakeSystemCalls::setresuid(const core::UserIds& ids) {
    calls.push_back("setresuid(" + three(ids.real, ids.effective, ids.saved) + ")");
    if (setresuid_error != 0) {
        return setresuid_error;
    }
    // Returns before the capability rule too, so neither ids nor capabilities change although
    // success is reported.
    if (ids_ignore_set_calls) {
        return 0;
    }
    // The kernel's rule: when no user id is 0 any more where one was, the process loses every
    // capability it held (no keep-capabilities flag here).
    const auto has_root = [](const core::UserIds& u) {
        return u.real == 0 || u.effective == 0 || u.saved == 0;
    };
    // From {1000, 0, 0} to {1000, 1000, 1000} the last 0 goes, and effective and permitted are
    // both emptied. This case has to be tested first: the branch below would match the same change
    // but leave permitted standing.
    if (has_root(user_ids) && !has_root(ids)) {
        capabilities.effective = 0;
        capabilities.permitted = 0;
    } else if (user_ids.effective == 0 && ids.effective != 0) {
        // A 0 is left in another id, as in {1000, 0, 0} to {1000, 1000, 0}: only the effective set
        // is emptied.
        capabilities.effective = 0;
    }
    user_ids = ids;
    return 0;
}

int FakeSystemCalls::getresgid(core::GroupIds& ids) {
    if (const int error = next_cue(getresgid_cues); error != 0) {
        return error;
    }
    ids = group_ids;
    return 0;
}

int FakeSystemCalls::setresgid(const core::GroupIds& ids) {
    calls.push_back("setresgid(" + three(ids.real, ids.effective, ids.saved) + ")");
    if (setresgid_error != 0) {
        return setresgid_error;
    }
    if (!ids_ignore_set_calls) {
        group_ids = ids;
    }
    return 0;
}

int FakeSystemCalls::clear_supplementary_groups() {
    calls.push_back("setgroups(0)");
    if (setgroups_error != 0) {
        return setgroups_error;
    }
    constexpr int cap_setgid = 6;
    // Tests the effective set, so the groups must be cleared before a setresuid that gives up
    // root.
    if (!has_effective(cap_setgid)) {
        return EPERM;
    }
    supplementary_groups.clear();
    return 0;
}

int FakeSystemCalls::drop_from_bounding_set(int capability) {
    // Range comes first, so 41 gives EINVAL whatever the privilege; a caller counting upwards can
    // take that as the end of the list.
    if (capability < 0 || capability > last_capability) {
        return EINVAL;
    }
    if (bounding_set_error != 0) {
        return bounding_set_error;
    }
    constexpr int cap_setpcap = 8;
    if (!has_effective(cap_setpcap)) {
        return EPERM;
    }
    // Only the bounding set loses the bit. Dropping capability 8 itself leaves it effective, so
    // further drops still succeed.
    bounding_set &= ~(1ull << capability);
    return 0;
}

int FakeSystemCalls::capset(const core::CapabilitySets& sets) {
    calls.push_back("capset(effective " + std::to_string(sets.effective) + ", permitted " +
                    std::to_string(sets.permitted) + ", inheritable " +
                    std::to_string(sets.inheritable) + ")");
    if (capset_error != 0) {
        return capset_error;
    }
    // Replaces the three sets whole, without comparing them with those held before; has_effective
    // answers from the new ones at once.
    capabilities = sets;
    return 0;
}

int FakeSystemCalls::prctl_set_no_new_privs() {
    calls.push_back("prctl(PR_SET_NO_NEW_PRIVS, 1)");
    if (prctl_error != 0) {
        return prctl_error;
    }
    no_new_privs = true;
    return 0;
}

std::optional<std::string> FakeSystemCalls::environment_variable(const char* name) {
    const auto found = environment.find(name);
    if (found == environment.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<core::Account> FakeSystemCalls::look_up_user(const char* name) {
    const auto found = accounts.find(name);
    if (found == accounts.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> FakeSystemCalls::user_name_of(std::uint32_t uid) {
    // The map is ordered by name, so of two accounts sharing a uid the alphabetically first is
    // given.
    for (const auto& [name, account] : accounts) {
        if (account.uid == uid) {
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace core::testing
