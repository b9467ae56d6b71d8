// The Linux port back ends, their start-up checks and their messages.
#include "board/port_access.h"

#include <cerrno>
#include <cstring>

namespace board {

namespace {

// Gives a program access to a range of I/O ports, either by the processor's in and out
// instructions after ioperm or by reading and writing /dev/port. Each opener turns the errno value
// of ioperm or open into an access object, or into nullptr and a message with advice. An access
// object sets a PortGate in front of a raw bus and hands out only the gate, so a transfer is
// checked before it reaches the system. The whole range is opened first, and narrow_to later cuts
// it down to the ports of one board.
constexpr const char* dev_port_path = "/dev/port";

// The in and out instructions; ioperm has turned the ports on.
class IoPortBus final : public PortBus {
  public:
    explicit IoPortBus(core::SystemCalls& syscalls) : syscalls_(syscalls) {}
    std::uint8_t read_port(std::uint16_t port) override { return syscalls_.inb(port); }
    void write_port(std::uint16_t port, std::uint8_t value) override {
        syscalls_.outb(port, value);
    }

  private:
    core::SystemCalls& syscalls_;
};

// /dev/port: the byte at offset N is port N. A failed read gives 0xFF, as an empty bus does,
// and a failed write is lost; the busy-bit wait then reports the board as not answering.
class DevPortBus final : public PortBus {
  public:
    DevPortBus(core::SystemCalls& syscalls, int fd) : syscalls_(syscalls), fd_(fd) {}
    std::uint8_t read_port(std::uint16_t port) override {
        std::uint8_t byte = 0xFF;
        // The byte counts only on success; after a failure the result is 0xFF whatever the call
        // left in it.
        if (syscalls_.pread_byte(fd_, port, byte) != 0) {
            return 0xFF;
        }
        return byte;
    }
    void write_port(std::uint16_t port, std::uint8_t value) override {
        // PortBus::write_port returns nothing, so the error has nowhere to go from here.
        static_cast<void>(syscalls_.pwrite_byte(fd_, port, value));
    }

  private:
    core::SystemCalls& syscalls_;
    int fd_;
};

// Members are built in the order they are declared, so io_bus_ must stay above gate_, which is
// built on it. ports_in_use_ keeps the range that ioperm turned on, because narrow_to needs it to
// find what to hand back.
class IoPortAccess final : public BoardAccess {
  public:
    IoPortAccess(core::SystemCalls& syscalls, PortRange ports_in_use)
        : syscalls_(syscalls),
          ports_in_use_(ports_in_use),
          io_bus_(syscalls),
          gate_(io_bus_, ports_in_use) {}

    PortBus& bus() override { return gate_; }

    // The gate is narrowed first because the loop then asks it which ports remain. Asked earlier,
    // it would still allow the whole range and nothing would be handed back.
    void narrow_to(const BoardPorts& ports) override {
        gate_.narrow_to(ports);
        // Hand back every run of ports the gate no longer lets through. Turning permission off
        // needs no privilege; should it fail, the gate still keeps those ports untouched.
        std::uint32_t port = ports_in_use_.first_port;
        // port is 32 bits wide so that it can step past a last_port of 65535; a 16-bit counter
        // would wrap to 0 and the loop would not end.
        while (port <= ports_in_use_.last_port) {
            if (gate_.allows(static_cast<std::uint16_t>(port))) {
                ++port;
                continue;
            }
            const std::uint32_t run_start = port;
            // Stretches the run to the next allowed port or the end of the range, so that one
            // ioperm call covers it. A board on 770 and 772 splits 768 to 798 into runs of 2, 1
            // and 26 ports, from 768, 771 and 773.
            while (port <= ports_in_use_.last_port &&
                   !gate_.allows(static_cast<std::uint16_t>(port))) {
                ++port;
            }
            // port now stands one past the run, so the difference is its length: 796 - 768 = 28.
            static_cast<void>(syscalls_.ioperm(static_cast<std::uint16_t>(run_start),
                                               port - run_start, core::PortPermission::off));
        }
    }

  private:
    core::SystemCalls& syscalls_;
    PortRange ports_in_use_;
    IoPortBus io_bus_;
    PortGate gate_;
};

// Owns the open descriptor. That one descriptor reaches ports outside the range too, and there is
// no permission per port to hand back, so the gate alone holds transfers to the range.
class DevPortAccess final : public BoardAccess {
  public:
    DevPortAccess(core::SystemCalls& syscalls, int fd, PortRange ports_in_use)
        : syscalls_(syscalls), fd_(fd), dev_bus_(syscalls, fd), gate_(dev_bus_, ports_in_use) {}
    ~DevPortAccess() override { syscalls_.close(fd_); }
    // A copy would close the same descriptor a second time, when its number may already belong to
    // another file.
    DevPortAccess(const DevPortAccess&) = delete;
    DevPortAccess& operator=(const DevPortAccess&) = delete;

    PortBus& bus() override { return gate_; }
    void narrow_to(const BoardPorts& ports) override { gate_.narrow_to(ports); }

  private:
    core::SystemCalls& syscalls_;
    int fd_;
    DevPortBus dev_bus_;
    PortGate gate_;
};

// The setcap advice has to name a file. When the path is unknown (empty), the program's name
// stands in for it.
std::string binary_path(core::SystemCalls& syscalls, std::string_view program_name) {
    std::string path = syscalls.executable_path();
    return path.empty() ? std::string(program_name) : path;
}

// EPERM from ioperm gives "ioperm: Operation not permitted". A later strerror call may overwrite
// its buffer, so the text is copied at once.
std::string system_error(std::string_view call, int error) {
    return std::string(call).append(": ").append(std::strerror(error));
}

// For a system that lacks this way to the ports altogether, where running as root would not help.
// other_board is the back end that was not tried.
void no_direct_access(std::string_view program_name, std::string_view call, int error,
                      std::string_view other_board, std::string& error_message) {
    error_message.assign(program_name)
        .append(": this system gives no direct access to I/O ports (")
        .append(system_error(call, error))
        .append("); try --board=")
        .append(other_board)
        .append(", or --board=sim for the simulated board");
}

}  // namespace

// The test for any nonzero error must stay last: ENOSYS and EPERM are nonzero too and would lose
// their own advice.
std::unique_ptr<BoardAccess> open_io_ports(std::string_view program_name, PortRange ports_in_use,
                                           core::SystemCalls& syscalls,
                                           std::string& error_message) {
    if (!syscalls.has_port_instructions()) {
        error_message.assign(program_name)
            .append(
                ": --board=ports needs the in and out instructions of an x86 processor, "
                "which this machine does not have; try --board=devport, or --board=sim for "
                "the simulated board");
        return nullptr;
    }
    // ioperm takes a first port and a count, not a last port: 796 to 798 goes in as 796 and 3.
    const int error = syscalls.ioperm(ports_in_use.first_port, ports_in_use.port_count(),
                                      core::PortPermission::on);
    if (error == ENOSYS) {
        no_direct_access(program_name, "ioperm", error, "devport", error_message);
        return nullptr;
    }
    if (error == EPERM || error == EACCES) {
        error_message.assign(program_name)
            .append(": no permission for I/O ports ")
            .append(describe_ports(ports_in_use))
            .append(" (")
            .append(system_error("ioperm", error))
            .append("); run ")
            .append(program_name)
            .append(" as root, or grant the binary the capability with: setcap cap_sys_rawio+ep ")
            .append(binary_path(syscalls, program_name));
        return nullptr;
    }
    if (error != 0) {
        error_message.assign(program_name)
            .append(": cannot get I/O ports ")
            .append(describe_ports(ports_in_use))
            .append(" (")
            .append(system_error("ioperm", error))
            .append("); try --board=sim for the simulated board");
        return nullptr;
    }
    return std::make_unique<IoPortAccess>(syscalls, ports_in_use);
}

std::unique_ptr<BoardAccess> open_dev_port(std::string_view program_name, PortRange ports_in_use,
                                           core::SystemCalls& syscalls,
                                           std::string& error_message) {
    int fd = -1;
    const int error = syscalls.open_read_write(dev_port_path, fd);
    // Either the file is missing or no device stands behind it.
    if (error == ENOENT || error == ENODEV || error == ENXIO) {
        no_direct_access(program_name, dev_port_path, error, "ports", error_message);
        return nullptr;
    }
    if (error == EPERM || error == EACCES) {
        // The device file is root's, mode 0640, and opening it needs CAP_SYS_RAWIO besides.
        error_message.assign(program_name)
            .append(": no permission for I/O ports ")
            .append(describe_ports(ports_in_use))
            .append(" through /dev/port (")
            .append(system_error(dev_port_path, error))
            .append("); run ")
            .append(program_name)
            .append(
                " as root, or grant the binary the capabilities with: setcap "
                "cap_sys_rawio,cap_dac_override+ep ")
            .append(binary_path(syscalls, program_name));
        return nullptr;
    }
    if (error != 0) {
        error_message.assign(program_name)
            .append(": cannot open /dev/port for I/O ports ")
            .append(describe_ports(ports_in_use))
            .append(" (")
            .append(system_error(dev_port_path, error))
            .append("); try --board=sim for the simulated board");
        return nullptr;
    }
    // On a standard descriptor, the program's own text and keys would go to the machine's ports
    // from 0 up (interrupt controller, timer, keyboard controller): never use it there.
    if (fd <= 2) {
        // No access object owns the descriptor yet, so it has to be closed here.
        syscalls.close(fd);
        error_message.assign(program_name)
            .append(": /dev/port came to descriptor ")
            .append(std::to_string(fd))
            .append(", a standard one, and is not used there; start ")
            .append(program_name)
            .append(" with standard input, output and error open");
        return nullptr;
    }
    // From here on the access object owns fd, and its destructor closes it.
    return std::make_unique<DevPortAccess>(syscalls, fd, ports_in_use);
}

}  // namespace board
