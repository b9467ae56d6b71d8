// The comedi board against a fake of the comedi layer: opening, the channel map, the samples as
// counts, a missing input, the digital input and failing reads.
#include "board/comedi_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "board/board_choice.h"
#include "board/handshake.h"
#include "board/testing/fake_comedi_layer.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"

namespace board {
namespace {

// A reading's sum, or nullopt where the board gave none.
std::optional<std::int32_t> sum_of(Handshake& handshake, int sample_count) {
    // The tests open a comedi board over a fake layer, mostly drive it through a Handshake, and
    // compare sums, notices and the reads that the fake recorded. What the board learns at
    // opening, such as subdevices, ranges and the largest sample, has to be set in the fake before
    // the board is opened. Samples, digital bits and read errors may be changed afterwards and
    // show in the next reading. The helper here turns a reading whose wait did not end as ready
    // into nullopt, so one comparison covers both a sum and its absence.
    const SampleSum samples = handshake.sum_samples(sample_count);
    return samples.wait == BusyWait::ready ? std::optional<std::int32_t>(samples.sum)
                                           : std::nullopt;
}

using testing::FakeComediLayer;
using testing::FakeComediRead;

constexpr BoardPorts ports_797{797, 796, 798};
constexpr AnalogueInputMap monitor_map{8};  // module m, input i: analogue input 8m + i
constexpr AnalogueInputMap viewer_map{1};   // channel c (code 16c): analogue input c
// The fake's sample of 32768 of 65535 over -5..+5 V: 76.3 uV, half a count above 0 V.
constexpr std::int32_t mid_scale_count = 32769;

// Holds the fake layer, system calls and clock that a board is opened with. device refers into the
// state of layer, so layer must stay declared ahead of it. Boards opened by a test are its locals
// and are gone before these members are destroyed.
class ComediBoardTest : public ::testing::Test {
  protected:
    // Opens the device through the board choice, as start-up does.
    std::unique_ptr<BoardAccess> open(std::string_view value = "comedi") {
        // Parsing reports into this local string, while error_message is left to open_board, so a
        // test can print it when the access comes back null.
        std::string error;
        auto choice = parse_board_choice(value, error);
        EXPECT_TRUE(choice) << error;
        auto access = open_board(*choice, "tcmon", PortRange{796, 798}, syscalls, clock,
                                 error_message, &layer);
        return access;
    }

    // Built from what access hands out, so the tests keep access alive while they use the
    // handshake. A new one for each map lets one open board be read under several channel maps.
    Handshake handshake_on(BoardAccess& access, AnalogueInputMap map) {
        return Handshake(access.bus(), ports_797, clock, nullptr, access.sample_source(), map);
    }

    FakeComediLayer layer;
    testing::FakeComediDeviceState& device = *layer.state;
    core::testing::FakeSystemCalls syscalls;
    core::testing::ManualClock clock;
    std::string error_message;
};

// Covers the three ways to name a device: none gives the default path, a bare name is looked for
// under /dev, and a full path is taken as it stands.
TEST_F(ComediBoardTest, OpensTheNamedDeviceAndTouchesNoPort) {
    struct Case {
        std::string_view value;
        std::string path;
    };
    for (const Case& c : {Case{"comedi", "/dev/comedi0"}, Case{"comedi:comedi2", "/dev/comedi2"},
                          Case{"comedi:/dev/daq/usb0", "/dev/daq/usb0"}}) {
        // access lives for one turn of the loop, so the device is open inside the loop and closed
        // again after it.
        auto access = open(c.value);
        ASSERT_NE(access, nullptr) << error_message;
        EXPECT_EQ(layer.opened_path, c.path);
        EXPECT_TRUE(device.open);
    }
    EXPECT_FALSE(device.open);  // closed with the access
    // An empty record shows that opening went through the comedi layer and made no system call,
    // such as one to gain access to ports.
    EXPECT_TRUE(syscalls.calls.empty());
}

// In the monitor's map the high digit of the code is the module and the low one the input, so 0x13
// is 8 * 1 + 3 = 11. In the viewer's map 0x30 is 48 / 16 = 3.
TEST_F(ComediBoardTest, ChannelCodesNameInputsByTheProgramsMap) {
    // The highest code below, 0x37, is input 8 * 3 + 7 = 31, the last of 32.
    device.subdevices = {{ComediSubdeviceKind::analogue_input, 32}};
    auto access = open();
    ASSERT_NE(access, nullptr) << error_message;
    struct Case {
        AnalogueInputMap map;
        std::uint8_t code;
        int input;
    };
    for (const Case& c :
         {Case{monitor_map, 0x00, 0}, Case{monitor_map, 0x07, 7}, Case{monitor_map, 0x10, 8},
          Case{monitor_map, 0x13, 11}, Case{monitor_map, 0x37, 31}, Case{viewer_map, 0x00, 0},
          Case{viewer_map, 0x10, 1}, Case{viewer_map, 0x30, 3}}) {
        Handshake handshake = handshake_on(*access, c.map);
        // Cleared before the channel is selected, so the comparison below also shows that neither
        // select_channel nor discard_read reads from the device.
        device.reads.clear();
        handshake.select_channel(c.code);
        handshake.discard_read();
        ASSERT_TRUE(sum_of(handshake, 100));
        // One instruction of 100 samples, in the -5..+5 V range (index 1).
        EXPECT_EQ(device.reads, (std::vector<FakeComediRead>{{0, c.input, 1, 100}}))
            << "code " << int(c.code);
    }
}

// Gives the inputs different voltages across the converter's span and checks the resulting counts,
// both summed and one at a time.
TEST_F(ComediBoardTest, SamplesAreTheConvertersCountsOfTheirVolts) {
    // A 0..10000 scale over -5..+5 V: a step of 1 mV.
    device.max_sample = 10000;
    // One raw sample for each input, so selecting an input also selects the voltage to be
    // converted.
    const std::uint32_t raw_by_channel[] = {0, 2500, 5000, 7500, 10000, 5001, 4999, 0};
    device.sample = [&](int channel, int) { return raw_by_channel[channel]; };
    auto access = open();
    ASSERT_NE(access, nullptr) << error_message;
    Handshake handshake = handshake_on(*access, viewer_map);
    // A volt is 6553.6 counts, so sample 2500, at -2.5 V, gives 32768 - 16384. One step of 1 mV is
    // 6.55 counts, rounded to 7 on either side of 0 V. Sample 10000 is +5 V, which would be 65536
    // and is held at 65535.
    const std::int32_t counts[] = {0, 16384, 32768, 49152, 65535, 32768 + 7, 32768 - 7, 0};
    for (int channel = 0; channel < 7; ++channel) {
        handshake.select_channel(static_cast<std::uint8_t>(channel * 16));
        EXPECT_EQ(sum_of(handshake, 40), 40 * counts[channel]) << "channel " << channel;
        // A single sample must give the same count as the summed reading of the same input.
        EXPECT_EQ(handshake.read_sample(), counts[channel]) << "channel " << channel;
    }
}

// Shows that the range and the conversion belong to the input and not to the whole subdevice, and
// that a reading longer than the board's buffer is split.
TEST_F(ComediBoardTest, EachInputInItsOwnRangeAndLongReadingsInBatches) {
    // Input 1 has only a +-10 V range and a narrower one; input 2 a unipolar one.
    device.channel_ranges[1] = {{-1, 1, true}, {-10, 10, true}};
    device.channel_ranges[2] = {{0, 10, true}};
    device.max_sample = 1000;
    device.sample = [](int channel, int) { return channel == 1 ? 750U : 250U; };
    auto access = open();
    ASSERT_NE(access, nullptr) << error_message;
    Handshake handshake = handshake_on(*access, viewer_map);
    handshake.select_channel(0x10);
    // 750 of 1000 over -10..+10 V: 5 V, one past the top.
    EXPECT_EQ(sum_of(handshake, 300), 300 * 65535);
    // 300 samples are 128 + 128 + 44, all in range index 1.
    EXPECT_EQ(device.reads,
              (std::vector<FakeComediRead>{{0, 1, 1, 128}, {0, 1, 1, 128}, {0, 1, 1, 44}}));
    device.reads.clear();
    handshake.select_channel(0x20);
    EXPECT_EQ(sum_of(handshake, 1), 32768 + 16384);  // 250 of 1000 over 0..10 V: 2.5 V
    EXPECT_EQ(device.reads, (std::vector<FakeComediRead>{{0, 2, 0, 1}}));
}

// An input number past the last one gives no sum and a notice with the number of inputs, and the
// driver is not asked.
TEST_F(ComediBoardTest, AMissingInputFailsAsADeadBoardAndSaysHowManyThereAre) {
    auto access = open();
    ASSERT_NE(access, nullptr) << error_message;
    Handshake handshake = handshake_on(*access, monitor_map);
    // Opening leaves no notice; the text appears once the missing input has been asked for.
    EXPECT_EQ(handshake.board_notice(false), "");
    handshake.select_channel(0x10);  // module 1, input 0: analogue input 8 of 8
    EXPECT_EQ(sum_of(handshake, 100), std::nullopt);
    EXPECT_TRUE(device.reads.empty());  // nothing asked of the driver
    EXPECT_EQ(handshake.board_notice(false), "comedi0 has 8 analogue inputs");
    EXPECT_EQ(handshake.board_notice(true), "");  // nothing stands while all answer

    // The failed reading does not put the board out of use: the same handshake goes on to read
    // input 7, the last of the 8.
    handshake.select_channel(0x07);
    EXPECT_EQ(sum_of(handshake, 100), 100 * mid_scale_count);

    // The subdevice list is read at opening, so this change shapes the second board. A single
    // input checks the singular wording.
    device.subdevices = {{ComediSubdeviceKind::analogue_input, 1}};
    auto one = open("comedi:comedi1");
    ASSERT_NE(one, nullptr) << error_message;
    Handshake on_one = handshake_on(*one, viewer_map);
    on_one.select_channel(0x10);
    EXPECT_EQ(sum_of(on_one, 40), std::nullopt);
    EXPECT_EQ(on_one.board_notice(false), "comedi1 has 1 analogue input");
}

// Follows one board through two different errors and back to working order without opening it
// again.
TEST_F(ComediBoardTest, AFailingReadIsAFailedReadingThatNamesDeviceAndError) {
    auto access = open("comedi:/dev/comedi3");
    ASSERT_NE(access, nullptr) << error_message;
    Handshake handshake = handshake_on(*access, viewer_map);
    // Set after opening, so the board is already built when its reads begin to fail.
    device.read_error = ETIMEDOUT;
    handshake.select_channel(0x00);
    EXPECT_EQ(sum_of(handshake, 40), std::nullopt);
    EXPECT_EQ(handshake.board_notice(false), "comedi3: read failed (Connection timed out)");
    device.read_error = ENODEV;  // the USB board pulled out
    EXPECT_EQ(sum_of(handshake, 40), std::nullopt);
    // The newer error has replaced the text of the timeout.
    EXPECT_EQ(handshake.board_notice(false), "comedi3: read failed (No such device)");
    device.read_error = 0;  // and back
    // sum_samples asks the device afresh for each reading, so a sum comes back as soon as the
    // device answers.
    EXPECT_EQ(sum_of(handshake, 40), 40 * mid_scale_count);
}

// Opens a new board for each list of subdevices. The sign of bits_subdevice picks the checks: a
// negative one expects an absent input and a notice, the others expect off and then on.
TEST_F(ComediBoardTest, DigitalInputIsBitZeroOfTheFirstDigitalInputElseDigitalIo) {
    struct Case {
        const char* what;
        std::vector<ComediSubdevice> subdevices;
        int bits_subdevice;  // -1: none
    };
    const ComediSubdevice ai{ComediSubdeviceKind::analogue_input, 8};
    const ComediSubdevice di{ComediSubdeviceKind::digital_input, 8};
    const ComediSubdevice dio{ComediSubdeviceKind::digital_io, 24};
    const ComediSubdevice ao{ComediSubdeviceKind::other, 2};
    for (const Case& c : {Case{"digital input", {ai, ao, di}, 2}, Case{"digital I/O", {ai, dio}, 1},
                          Case{"digital input before an earlier digital I/O", {ai, dio, di}, 2},
                          Case{"none", {ai, ao}, -1}}) {
        device.subdevices = c.subdevices;
        auto access = open();
        ASSERT_NE(access, nullptr) << error_message;
        Handshake handshake = handshake_on(*access, viewer_map);
        // Reset after opening, so the counts checked below belong to this case's digital readings.
        device.bits_reads = 0;
        if (c.bits_subdevice < 0) {
            EXPECT_EQ(handshake.board_notice(true), "") << c.what;  // not yet asked for
            EXPECT_EQ(handshake.digital_input(), DigitalInputReading::absent) << c.what;
            // An absent input counts as not on for callers that want a plain yes or no.
            EXPECT_FALSE(handshake.digital_input_on());
            EXPECT_EQ(device.bits_reads, 0) << c.what;
            EXPECT_EQ(handshake.board_notice(true), "comedi0 has no digital input") << c.what;
            continue;
        }
        // All bits but the lowest, then the lowest alone: the other channels must not sway the
        // answer.
        device.bits = 0xFFFFFFFE;
        EXPECT_EQ(handshake.digital_input(), DigitalInputReading::off) << c.what;
        device.bits = 0x1;
        EXPECT_EQ(handshake.digital_input(), DigitalInputReading::on) << c.what;
        // Two questions make two reads, so the second answer is not a remembered one.
        EXPECT_EQ(device.bits_reads, 2) << c.what;
        EXPECT_EQ(handshake.board_notice(true), "") << c.what;
    }
}

TEST_F(ComediBoardTest, AFailingDigitalInputReadIsAFailedReading) {
    // The list needs a digital input, since without one the answer would be absent and the device
    // would not be asked.
    device.subdevices = {{ComediSubdeviceKind::analogue_input, 8},
                         {ComediSubdeviceKind::digital_input, 4}};
    auto access = open();
    ASSERT_NE(access, nullptr) << error_message;
    Handshake handshake = handshake_on(*access, viewer_map);
    device.bits_error = EIO;
    // A failed read has a result of its own, so it cannot be mistaken for an input that is off.
    EXPECT_EQ(handshake.digital_input(), DigitalInputReading::failed);
    EXPECT_EQ(handshake.board_notice(false),
              "comedi0: digital input read failed (Input/output error)");
}

// Each row sets up one reason to refuse and compares the whole message, so a change of wording in
// open_comedi_board has to be made here too. The rows follow the order of opening: the device
// file, the subdevices, then the ranges.
TEST_F(ComediBoardTest, RefusalsSayWhyAndWhatToDo) {
    struct Case {
        const char* what;
        std::function<void(FakeComediLayer&)> set_up;
        std::string message;
    };
    for (const Case& c : {
             Case{"no device file", [](FakeComediLayer& l) { l.open_error = ENOENT; },
                  "tcmon: no comedi device at /dev/comedi0; load the board's driver (modprobe), "
                  "or name the device with --board=comedi:DEVICE"},
             Case{"no permission", [](FakeComediLayer& l) { l.open_error = EACCES; },
                  "tcmon: no permission for the comedi device (/dev/comedi0: Permission "
                  "denied); give your group the device with a udev rule (see the README), or "
                  "run tcmon as root"},
             Case{"busy", [](FakeComediLayer& l) { l.open_error = EBUSY; },
                  "tcmon: cannot open the comedi device (/dev/comedi0: Device or resource "
                  "busy)"},
             Case{"no board attached",
                  [](FakeComediLayer& l) { l.state->subdevices_error = ENODEV; },
                  "tcmon: /dev/comedi0 does not answer as a comedi device (No such device); is "
                  "a board attached to it (comedi_config)?"},
             Case{"no analogue input",
                  [](FakeComediLayer& l) {
                      // The analogue-input subdevice has no channels and is passed over, so the
                      // board counts as having none.
                      l.state->subdevices = {{ComediSubdeviceKind::digital_io, 24},
                                             {ComediSubdeviceKind::analogue_input, 0}};
                  },
                  "tcmon: /dev/comedi0 has no analogue input"},
             Case{"no range in volts",
                  [](FakeComediLayer& l) {
                      // The one range is not in volts, so choose_range finds nothing and
                      // plan_input gives EDOM, first for input 0.
                      l.state->ranges = {{4, 20, false}};
                  },
                  "tcmon: /dev/comedi0: analogue input 0 has no range in volts"},
             Case{"range query fails", [](FakeComediLayer& l) { l.state->ranges_error = EFAULT; },
                  "tcmon: /dev/comedi0: cannot learn the ranges of analogue input 0 (Bad "
                  "address)"},
         }) {
        // A fake of its own keeps one row's error from reaching the next.
        FakeComediLayer fresh;
        c.set_up(fresh);
        std::string message;
        EXPECT_EQ(open_comedi_board("tcmon", "/dev/comedi0", fresh, message), nullptr) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // Rows that fail after the device was opened must close it again, which the unique_ptr in
        // open_comedi_board does on return.
        EXPECT_FALSE(fresh.state->open) << c.what;
    }
}

// The call leaves out the layer that the fixture's open passes as the last argument. Parsing the
// choice still succeeds; the refusal comes at opening.
TEST_F(ComediBoardTest, WithoutAComediLayerTheBoardIsRefused) {
    std::string error;
    auto choice = parse_board_choice("comedi", error);
    ASSERT_TRUE(choice);
    EXPECT_EQ(open_board(*choice, "adcview", PortRange{768, 798}, syscalls, clock, error), nullptr);
    EXPECT_EQ(error, "adcview: this build cannot reach comedi devices");
}

// A colon with nothing after it is an error and does not fall back to the default device as plain
// "comedi" does. "comedi0" without the colon is refused as well.
TEST(ComediBoardChoice, AnEmptyDeviceIsABadBoard) {
    std::string error;
    EXPECT_FALSE(parse_board_choice("comedi:", error));
    EXPECT_EQ(error, "--board=comedi: needs a device, as comedi:/dev/comedi1");
    EXPECT_FALSE(parse_board_choice("comedi0", error));
}

}  // namespace
}  // namespace board
