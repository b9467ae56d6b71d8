// A fake of the system-call seam for tests: answers as a test sets it up, keeps the process's
// ids, capabilities and ioperm bitmap as a kernel would, and records what the code asked for.
#pragma once

#include <bitset>
#include <cstddef>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/system_calls.h"

namespace core::testing {

// What answers behind the fake's inb, outb and /dev/port: a board's bus, in the board's tests.
class PortHardware {
  public:
    virtual ~PortHardware() = default;
    virtual std::uint8_t read_port(std::uint16_t port) = 0;
    virtual void write_port(std::uint16_t port, std::uint8_t value) = 0;
};

class FakeSystemCalls final : public core::SystemCalls {
  public:
    // How the system answers (0: success, otherwise the errno given back).
    bool port_instructions = true;
    int ioperm_on_error = 0;
    int open_error = 0;
    int null_open_error = 0;
    int pread_error = 0;
    int pwrite_error = 0;
    int setresuid_error = 0;
    int setresgid_error = 0;
    int setgroups_error = 0;
    int bounding_set_error = 0;  // besides the kernel's own EPERM and EINVAL
    int capset_error = 0;
    int prctl_error = 0;
    // Otherwise make_pipe makes a real pipe: a signal handler writes into it.
    int pipe_error = 0;
    // One cue per getresuid / getresgid call, in order: 0 lets it through, an errno fails it;
    // the calls after the cues succeed.
    std::deque<int> getresuid_cues, getresgid_cues;
    // The set calls report success but leave the ids as they were.
    bool ids_ignore_set_calls = false;
    std::string executable = "/usr/local/bin/tcmon";
    // What answers on the bus behind inb/outb and /dev/port; nullptr: nothing, reads give 0xFF.
    PortHardware* hardware = nullptr;

    // The process's state; starts as a set-user-id-root binary run by user 1000 that also
    // carries file capabilities, with the standard descriptors open.
    core::UserIds user_ids{1000, 0, 0};
    core::GroupIds group_ids{1000, 1000, 1000};
    std::vector<gid_t> supplementary_groups{4, 27};
    core::CapabilitySets capabilities{~0ull, ~0ull, 0};
    static constexpr int last_capability = 40;
    std::uint64_t bounding_set = (1ull << (last_capability + 1)) - 1;
    bool no_new_privs = false;
    std::bitset<65536> ports_enabled;  // the ioperm bitmap
    // Open descriptors and what each is; an open takes the lowest free one, as the kernel's.
    std::map<int, std::string> descriptors{
        {0, "standard input"}, {1, "standard output"}, {2, "standard error"}};
    std::set<int> terminals;  // the descriptors that are terminals; none by default
    int open_files = 0;       // devices opened by open_read_write and not closed yet
    std::map<std::string, std::string> environment;
    std::map<std::string, core::Account> accounts{{"nobody", {65534, 65534}}};

    // What the code did: every call except the port accesses, the get and look-up calls and the
    // bounding-set drops (see bounding_set), in order, written as "ioperm(796, 3, on)",
    // "open(/dev/port)", "setresuid(1000, 1000, 1000)" ...
    std::vector<std::string> calls;
    std::bitset<65536> ports_touched;  // by inb, outb, pread or pwrite
    std::size_t port_accesses = 0;
    // inb or outb of a port that ioperm has not turned on (a real process dies of SIGSEGV).
    std::size_t accesses_without_permission = 0;

    bool has_port_instructions() const override { return port_instructions; }
    int ioperm(std::uint16_t first_port, std::uint32_t port_count,
               core::PortPermission permission) override;
    std::uint8_t inb(std::uint16_t port) override;
    void outb(std::uint16_t port, std::uint8_t value) override;

    bool descriptor_is_open(int fd) override { return descriptors.count(fd) != 0; }
    bool is_terminal(int fd) override { return terminals.count(fd) != 0; }
    int make_pipe(int& read_fd, int& write_fd) override;
    int open_null_device(core::NullDeviceUse use, int& fd) override;
    int open_read_write(const char* path, int& fd) override;
    int pread_byte(int fd, std::uint64_t offset, std::uint8_t& byte) override;
    int pwrite_byte(int fd, std::uint64_t offset, std::uint8_t byte) override;
    void close(int fd) override;

    int getresuid(core::UserIds& ids) override;
    int setresuid(const core::UserIds& ids) override;
    int getresgid(core::GroupIds& ids) override;
    int setresgid(const core::GroupIds& ids) override;
    int clear_supplementary_groups() override;
    int drop_from_bounding_set(int capability) override;
    int capset(const core::CapabilitySets& sets) override;
    int prctl_set_no_new_privs() override;

    std::optional<std::string> environment_variable(const char* name) override;
    std::optional<core::Account> look_up_user(const char* name) override;
    // The first name in accounts with uid.
    std::optional<std::string> user_name_of(std::uint32_t uid) override;

    std::string executable_path() override { return executable; }

  private:
    void touch(std::uint16_t port);
    int lowest_free_descriptor() const;
    bool is_dev_port(int fd) const;
    bool has_effective(int capability) const;
};

// The calls with which the fake's process (run by user 1000) gives up its privilege.
inline const std::vector<std::string> privilege_drop_calls = {
    "setresgid(1000, 1000, 1000)",
    "setresuid(1000, 1000, 1000)",
    "capset(effective 0, permitted 0, inheritable 0)",
    "prctl(PR_SET_NO_NEW_PRIVS, 1)",
};

}  // namespace core::testing
