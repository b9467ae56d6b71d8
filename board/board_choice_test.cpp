// The --board value, and opening each kind of board.
#include "board/board_choice.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "board/handshake.h"
#include "board/testing/program_ports.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"

namespace board {
namespace {

using core::testing::FakeSystemCalls;

using testing::adcview_ports;
using testing::tcmon_ports;

// These tests run the parser and the opener together against a fake system and a manual clock, so
// they need no hardware or privilege. The helper parsed() turns option text into a choice for the
// other tests; when parsing fails it records a failure and returns a default choice, so the test
// goes on instead of reading an empty optional. The opening tests then look at the result from
// outside, through port reads, recorded system calls and exact error messages.
BoardChoice parsed(std::string_view value) {
    std::string error;
    auto choice = parse_board_choice(value, error);
    EXPECT_TRUE(choice.has_value()) << error;
    return choice.value_or(BoardChoice{});
}

TEST(ParseBoardChoice, TheFourForms) {
    EXPECT_EQ(parsed("ports").kind, BoardKind::io_ports);
    EXPECT_EQ(parsed("devport").kind, BoardKind::dev_port);
    EXPECT_EQ(parsed("sim").kind, BoardKind::simulated_demo);
    const BoardChoice scene = parsed("sim:0x17=5/6,din=on");
    EXPECT_EQ(scene.kind, BoardKind::simulated_scene);
    // The channel is given in hex, so 0x17 is index 23, and the slash separates successive samples
    // of that one channel.
    EXPECT_EQ(scene.scene.samples_by_channel[0x17], (std::vector<std::uint16_t>{5, 6}));
    EXPECT_EQ(scene.scene.digital_input, DigitalInput::on);
    // An empty scene is valid and must not be taken for the demo, whose value has no colon.
    EXPECT_EQ(parsed("sim:").kind, BoardKind::simulated_scene);
}

TEST(ParseBoardChoice, BadValuesSayWhy) {
    struct Case {
        std::string_view value;
        std::string message;
    };
    // Matching is exact: a capital letter, a trailing space or a longer word is enough to make a
    // value unknown. The value with control characters starts with "sim" but has no colon, so it
    // is unknown too, and its message must show the escapes as text. The last case passes the
    // prefix, so its message comes from the scene parser.
    const Case cases[] = {
        {"",
         "unknown board \"\": use ports, devport, sim, sim:SCENE, comedi, comedi:DEVICE or "
         "iio:DEVICE"},
        {"Ports",
         "unknown board \"Ports\": use ports, devport, sim, sim:SCENE, comedi, comedi:DEVICE or "
         "iio:DEVICE"},
        {"ports ",
         "unknown board \"ports \": use ports, devport, sim, sim:SCENE, comedi, comedi:DEVICE or "
         "iio:DEVICE"},
        {"simulated",
         "unknown board \"simulated\": use ports, devport, sim, sim:SCENE, comedi, "
         "comedi:DEVICE or iio:DEVICE"},
        {"sim\r\x1b[2K",
         "unknown board \"sim\\r\\x1b[2K\": use ports, devport, sim, sim:SCENE, comedi, "
         "comedi:DEVICE or iio:DEVICE"},
        {"sim:7=70000", "bad scene item \"7=70000\": sample must be 0 to 65535"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_board_choice(c.value, error).has_value()) << c.value;
        EXPECT_EQ(error, c.message);
    }
}

TEST(OpenBoard, SimulatedBoardsNeedNoSystemCall) {
    for (std::string_view value : {"sim", "sim:0=0x8000"}) {
        core::testing::FakeSystemCalls syscalls;
        core::testing::ManualClock clock;
        std::string error;
        auto access = open_board(parsed(value), "tcmon", tcmon_ports, syscalls, clock, error);
        ASSERT_NE(access, nullptr) << error;
        // Checked before the first reading, so this covers opening alone; the port count at the
        // end covers the readings.
        EXPECT_TRUE(syscalls.calls.empty()) << value;

        Handshake handshake(access->bus(), {797, 796, 798}, clock);
        handshake.select_channel(0);
        handshake.discard_read();
        const SampleSum samples = handshake.sum_samples(100);
        ASSERT_EQ(samples.wait, BusyWait::ready) << value;
        // Both boards must centre channel 0 on 32768, which is the 0x8000 of the scene. With 100
        // samples, a tolerance of 1.0 on the mean allows the sum to be off by 100 from 3276800.
        EXPECT_NEAR(samples.sum / 100.0, 32768.0, 1.0) << value;
        // The samples above came from the simulated board, with no port access made through the
        // fake system.
        EXPECT_EQ(syscalls.port_accesses, 0u);
    }
}

TEST(OpenBoard, SimulatedBoardIsNarrowedLikeARealOne) {
    core::testing::FakeSystemCalls syscalls;
    core::testing::ManualClock clock;
    std::string error;
    auto access =
        open_board(parsed("sim:base=770,busy=0"), "adcview", adcview_ports, syscalls, clock, error);
    ASSERT_NE(access, nullptr) << error;
    // With base 770 the status port is one below, at 769. Reading it before narrowing shows that
    // the board does answer there, so the 0xFF read later can only come from the gate.
    EXPECT_EQ(access->bus().read_port(769), 0x80);  // status: ready, input off
    access->narrow_to({770, 770, 772});  // base address 770.5: the status port 769 is gone
    EXPECT_EQ(access->bus().read_port(769), 0xFF);
}

TEST(OpenBoard, ScenesOutsideThePortsInUseAreNotReached) {
    core::testing::FakeSystemCalls syscalls;
    core::testing::ManualClock clock;
    std::string error;
    auto access =
        open_board(parsed("sim:base=769,busy=0"), "tcmon", tcmon_ports, syscalls, clock, error);
    ASSERT_NE(access, nullptr) << error;
    // Base 769 puts the status port at 768, outside the range given at open. The gate refuses it
    // from the start, without any call to narrow_to.
    EXPECT_EQ(access->bus().read_port(768), 0xFF);
}

TEST(OpenBoard, RealBoardsOnASystemWithoutPortAccess) {
    // As on a machine whose kernel answers ioperm with ENOSYS and has no /dev/port.
    struct Case {
        std::string_view value;
        std::string message;
    };
    const Case cases[] = {
        {"ports",
         "tcmon: this system gives no direct access to I/O ports (ioperm: Function not "
         "implemented); try --board=devport, or --board=sim for the simulated board"},
        {"devport",
         "tcmon: this system gives no direct access to I/O ports (/dev/port: No such file or "
         "directory); try --board=ports, or --board=sim for the simulated board"},
    };
    for (const auto& c : cases) {
        core::testing::FakeSystemCalls syscalls;
        core::testing::ManualClock clock;
        // Both routes are made to fail in each case, so the message shows which one was tried:
        // "ports" must report the ioperm error and "devport" the /dev/port error. Neither falls
        // back to the other; the message only suggests it.
        syscalls.ioperm_on_error = ENOSYS;
        syscalls.open_error = ENOENT;
        std::string error;
        EXPECT_EQ(open_board(parsed(c.value), "tcmon", tcmon_ports, syscalls, clock, error),
                  nullptr);
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace board
