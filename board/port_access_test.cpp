// The ioperm and /dev/port back ends through the fake seam: the ports asked for, narrowing, and
// the message of every way that opening fails.
#include "board/port_access.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "board/handshake.h"
#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "board/testing/program_ports.h"
#include "board/testing/timed_port_bus.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"

namespace board {
namespace {

using core::testing::FakeSystemCalls;

using testing::adcview_ports;
using testing::tcmon_ports;

// Runs both back ends against a fake of the system calls, which records the calls made, the ports
// enabled and the ports touched. Behind the fake sits a simulated board, so a test can take a real
// reading through gate, bus and system call and compare the sum. The tests of failures set an
// error in the fake before opening and expect nullptr, the exact message and nothing left open or
// enabled. Tests that go through several cases make a new fake for each, so that no record carries
// over.
class PortAccessTest : public ::testing::Test {
  protected:
    PortAccessTest() {
        std::string error;
        // Channel 0x10 gives 1000 and 3000 in turn, and base 797 puts the board on 796 to 798, the
        // same ports as tcmon_ports.
        hardware_ = make_scene_board(*parse_sim_scene("0x10=1000/3000,base=797", error));
        bus_ = std::make_unique<testing::BusHardware>(*hardware_);
        syscalls_.hardware = bus_.get();
    }

    // One bit for each possible port. Comparing whole sets makes a test fail on a port too many as
    // well as on one missing.
    std::bitset<65536> ports(std::initializer_list<std::uint16_t> list) {
        std::bitset<65536> set;
        for (auto port : list) {
            set.set(port);
        }
        return set;
    }

    // One reading of channel 0x10 and the digital input, as both programs take them.
    std::optional<std::int32_t> one_reading(BoardAccess& access, const BoardPorts& ports) {
        // The handshake gets the access's own bus, so the reading passes the gate as it does in
        // the programs.
        Handshake handshake(access.bus(), ports, clock_);
        handshake.select_channel(0x10);
        handshake.discard_read();
        const SampleSum samples = handshake.sum_samples(4);
        // Read only for the port access it makes; the value plays no part in the result.
        static_cast<void>(handshake.digital_input_on());
        // A wait that did not end in ready gives no sum, so a comparison with an expected sum
        // fails instead of passing on a partial one.
        if (samples.wait != BusyWait::ready) {
            return std::nullopt;
        }
        return samples.sum;
    }

    core::testing::ManualClock clock_;
    FakeSystemCalls syscalls_;
    // Declared before bus_, which is built on it, so that it is destroyed after it.
    std::unique_ptr<SimulatedBoard> hardware_;
    std::unique_ptr<testing::BusHardware> bus_;
    std::string error_;
};

// Checks the call, the permission it leaves and the ports a reading touches, each against 796 to
// 798.
TEST_F(PortAccessTest, IoPortsAsksForExactlyThePortsInUse) {
    auto access = open_io_ports("tcmon", tcmon_ports, syscalls_, error_);
    ASSERT_NE(access, nullptr) << error_;
    EXPECT_EQ(syscalls_.calls, std::vector<std::string>{"ioperm(796, 3, on)"});
    EXPECT_EQ(syscalls_.ports_enabled, ports({796, 797, 798}));
    EXPECT_EQ(syscalls_.port_accesses, 0u);  // nothing touched before the program reads

    // Four samples, so the sum is 8000.
    EXPECT_EQ(one_reading(*access, {797, 796, 798}), 1000 + 3000 + 1000 + 3000);
    EXPECT_EQ(syscalls_.accesses_without_permission, 0u);
    EXPECT_EQ(syscalls_.ports_touched, ports({796, 797, 798}));
}

// Starts from adcview's wider range, 768 to 798, and narrows it to boards at its end, at its start
// and in its middle.
TEST_F(PortAccessTest, IoPortsNarrowingGivesBackEveryOtherPort) {
    struct Case {
        BoardPorts board;
        std::vector<std::string> calls_off;
        std::bitset<65536> left_on;
    };
    // The calls are listed in rising port order, as narrow_to walks the range. For the first board
    // 768 to 795 is 28 ports; for the second 771 to 798 is 28 as well.
    const Case cases[] = {
        {{797, 796, 798}, {"ioperm(768, 28, off)"}, ports({796, 797, 798})},
        {{769, 768, 770}, {"ioperm(771, 28, off)"}, ports({768, 769, 770})},
        {{770, 770, 772},  // base address 770.5: its status port is 770 too
         {"ioperm(768, 2, off)", "ioperm(771, 1, off)", "ioperm(773, 26, off)"},
         ports({770, 772})},
    };
    for (const auto& c : cases) {
        core::testing::FakeSystemCalls syscalls;
        // The simulated board stays at base 797 in each case. The other cases check only
        // permissions and touched ports, not a reading.
        syscalls.hardware = bus_.get();
        auto access = open_io_ports("adcview", adcview_ports, syscalls, error_);
        ASSERT_NE(access, nullptr) << error_;
        ASSERT_EQ(syscalls.calls, std::vector<std::string>{"ioperm(768, 31, on)"});
        // Drops the opening call, so that the comparison below sees only what narrowing did.
        syscalls.calls.clear();

        access->narrow_to(c.board);
        EXPECT_EQ(syscalls.calls, c.calls_off) << c.board.base_port;
        EXPECT_EQ(syscalls.ports_enabled, c.left_on) << c.board.base_port;

        // Every port of the first range, read and written: only the board's reach the system.
        for (std::uint32_t port = 768; port <= 798; ++port) {
            static_cast<void>(access->bus().read_port(static_cast<std::uint16_t>(port)));
            access->bus().write_port(static_cast<std::uint16_t>(port), 0);
        }
        // On a real system an in or out on a port without permission ends the process with a
        // signal, so the gate has to stop these accesses before the system call.
        EXPECT_EQ(syscalls.accesses_without_permission, 0u) << c.board.base_port;
        EXPECT_EQ(syscalls.ports_touched, c.left_on) << c.board.base_port;
    }
}

// One case for each way open_io_ports returns nullptr. No port may stay enabled or be touched
// after a refusal.
TEST_F(PortAccessTest, IoPortsFailuresSayWhyAndWhatToDo) {
    struct Case {
        bool port_instructions;
        int ioperm_error;
        std::string message;
    };
    // The texts after "ioperm:" are the C library's own words from strerror. In the first case
    // ioperm would succeed, so the refusal comes from the missing instructions alone; EINVAL
    // stands for the errors without advice of their own.
    const Case cases[] = {
        {false, 0,
         "tcmon: --board=ports needs the in and out instructions of an x86 processor, which this "
         "machine does not have; try --board=devport, or --board=sim for the simulated board"},
        {true, ENOSYS,
         "tcmon: this system gives no direct access to I/O ports (ioperm: Function not "
         "implemented); try --board=devport, or --board=sim for the simulated board"},
        {true, EPERM,
         "tcmon: no permission for I/O ports 796 to 798 (0x31C to 0x31E) (ioperm: Operation not "
         "permitted); run tcmon as root, or grant the binary the capability with: setcap "
         "cap_sys_rawio+ep /usr/local/bin/tcmon"},
        {true, EINVAL,
         "tcmon: cannot get I/O ports 796 to 798 (0x31C to 0x31E) (ioperm: Invalid argument); "
         "try --board=sim for the simulated board"},
    };
    for (const auto& c : cases) {
        core::testing::FakeSystemCalls syscalls;
        syscalls.port_instructions = c.port_instructions;
        syscalls.ioperm_on_error = c.ioperm_error;
        std::string error;
        EXPECT_EQ(open_io_ports("tcmon", tcmon_ports, syscalls, error), nullptr);
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(syscalls.ports_enabled.count(), 0u);
        EXPECT_EQ(syscalls.port_accesses, 0u);
    }
}

TEST_F(PortAccessTest, IoPortsPermissionMessageNamesAdcviewsPortsAndFallsBackToItsName) {
    syscalls_.ioperm_on_error = EPERM;
    // With no path to the executable, the setcap advice must end in the plain program name.
    syscalls_.executable.clear();
    EXPECT_EQ(open_io_ports("adcview", adcview_ports, syscalls_, error_), nullptr);
    EXPECT_EQ(error_,
              "adcview: no permission for I/O ports 768 to 798 (0x300 to 0x31E) (ioperm: "
              "Operation not permitted); run adcview as root, or grant the binary the capability "
              "with: setcap cap_sys_rawio+ep adcview");
}

// Follows one descriptor through its life: opened, narrowed, used for a reading and closed with
// the access.
TEST_F(PortAccessTest, DevPortReadsAndWritesAtOffsetPortThenCloses) {
    auto access = open_dev_port("adcview", adcview_ports, syscalls_, error_);
    ASSERT_NE(access, nullptr) << error_;
    EXPECT_EQ(syscalls_.calls, std::vector<std::string>{"open(/dev/port)"});
    EXPECT_EQ(syscalls_.ports_enabled.count(), 0u);  // no ioperm on this path

    // No system call belongs to narrowing here, so the loop proves the gate: it tries all 31 ports
    // and just three may show up as touched.
    access->narrow_to({797, 796, 798});
    for (std::uint32_t port = 768; port <= 798; ++port) {
        static_cast<void>(access->bus().read_port(static_cast<std::uint16_t>(port)));
        access->bus().write_port(static_cast<std::uint16_t>(port), 0x10);
    }
    // The loop above has already read from the board, but four samples that alternate between 1000
    // and 3000 sum to 8000 whichever comes first.
    EXPECT_EQ(one_reading(*access, {797, 796, 798}), 1000 + 3000 + 1000 + 3000);
    EXPECT_EQ(syscalls_.ports_touched, ports({796, 797, 798}));

    // Destroying the access is what closes the device. The descriptor is 3, the lowest number free
    // while 0, 1 and 2 are taken.
    access.reset();
    EXPECT_EQ(syscalls_.calls.back(), "close(3)");
    EXPECT_EQ(syscalls_.open_files, 0);
}

TEST_F(PortAccessTest, DevPortFailedTransfersLookLikeAnEmptyBus) {
    auto access = open_dev_port("tcmon", tcmon_ports, syscalls_, error_);
    ASSERT_NE(access, nullptr) << error_;
    // Set only after opening, so that the device opens normally and just the transfers fail.
    syscalls_.pread_error = EIO;
    syscalls_.pwrite_error = EIO;
    access->bus().write_port(797, 0x10);
    EXPECT_EQ(access->bus().read_port(796), 0xFF);
    // The timed bus shares the handshake's clock, so time passes while the wait polls. 0xFF has
    // its busy bit set on each poll, and the wait can end only by running out of time.
    testing::TimedPortBus bus(access->bus(), clock_, std::chrono::microseconds(1));
    EXPECT_EQ(Handshake(bus, {797, 796, 798}, clock_).wait_until_ready(), BusyWait::timed_out);
}

// Covers the errors of open itself; a device that opens on a standard descriptor has its own test
// below.
TEST_F(PortAccessTest, DevPortFailuresSayWhyAndWhatToDo) {
    struct Case {
        int open_error;
        std::string message;
    };
    // EACCES and EPERM take the same branch and differ only in the strerror text. EIO stands for
    // the errors that get the general message.
    const Case cases[] = {
        {ENOENT,
         "tcmon: this system gives no direct access to I/O ports (/dev/port: No such file or "
         "directory); try --board=ports, or --board=sim for the simulated board"},
        {EACCES,
         "tcmon: no permission for I/O ports 796 to 798 (0x31C to 0x31E) through /dev/port "
         "(/dev/port: Permission denied); run tcmon as root, or grant the binary the "
         "capabilities with: setcap cap_sys_rawio,cap_dac_override+ep /usr/local/bin/tcmon"},
        {EPERM,
         "tcmon: no permission for I/O ports 796 to 798 (0x31C to 0x31E) through /dev/port "
         "(/dev/port: Operation not permitted); run tcmon as root, or grant the binary the "
         "capabilities with: setcap cap_sys_rawio,cap_dac_override+ep /usr/local/bin/tcmon"},
        {EIO,
         "tcmon: cannot open /dev/port for I/O ports 796 to 798 (0x31C to 0x31E) (/dev/port: "
         "Input/output error); try --board=sim for the simulated board"},
    };
    for (const auto& c : cases) {
        core::testing::FakeSystemCalls syscalls;
        syscalls.open_error = c.open_error;
        std::string error;
        EXPECT_EQ(open_dev_port("tcmon", tcmon_ports, syscalls, error), nullptr);
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(syscalls.open_files, 0);
    }
}

// Frees one standard descriptor at a time; open takes the lowest free number, so the device lands
// on exactly that one.
TEST_F(PortAccessTest, DevPortOnAStandardDescriptorIsClosedAgainAndRefused) {
    for (int closed_fd : {0, 1, 2}) {
        SCOPED_TRACE(closed_fd);
        core::testing::FakeSystemCalls syscalls;
        syscalls.descriptors.erase(closed_fd);  // so the device lands there, as open(2) would
        std::string error;
        EXPECT_EQ(open_dev_port("tcmon", tcmon_ports, syscalls, error), nullptr);
        EXPECT_EQ(error, "tcmon: /dev/port came to descriptor " + std::to_string(closed_fd) +
                             ", a standard one, and is not used there; start tcmon with "
                             "standard input, output and error open");
        // The full list of calls shows that the descriptor is closed straight after opening, with
        // no transfer between.
        EXPECT_EQ(syscalls.calls,
                  (std::vector<std::string>{"open(/dev/port)",
                                            "close(" + std::to_string(closed_fd) + ")"}));
        EXPECT_EQ(syscalls.open_files, 0);
        EXPECT_EQ(syscalls.port_accesses, 0u);
    }
}

}  // namespace
}  // namespace board
