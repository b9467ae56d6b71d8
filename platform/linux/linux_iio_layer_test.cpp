// The IIO board on the Linux layer, against a tree laid out as sysfs lays out IIO devices, in a
// temporary folder: the inputs' order, scales and offsets, failed and missing readings, a
// device that goes away, and every refusal at start.
#include "platform/linux/linux_iio_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/board_choice.h"
#include "board/iio_board.h"

namespace linux_platform {
namespace {

namespace fs = std::filesystem;

using Attributes = std::map<std::string, std::string>;

class LinuxIioLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/iio_layer_test.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
        fs::create_directories(root_ / "sys/bus/iio/devices");
        fs::create_directories(root_ / "sys/devices");
        // A trigger beside the devices, as the kernel lists it there too.
        fs::create_directories(root_ / "sys/devices/trigger0");
        fs::create_directory_symlink("../../../devices/trigger0",
                                     root_ / "sys/bus/iio/devices/trigger0");
        layer_ = LinuxIioLayer((root_ / "sys").string());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path device_folder(int n) const {
        return root_ / "sys/devices/i2c-0" / ("iio:device" + std::to_string(n));
    }

    // A device as the kernel shows it: its folder in the device tree, its link on the bus.
    void add_device(int n, const Attributes& attributes) {
        const fs::path folder = device_folder(n);
        fs::create_directories(folder);
        for (const auto& [attribute, text] : attributes) {
            write(folder / attribute, text);
        }
        fs::create_directory_symlink(
            "../../../devices/i2c-0/iio:device" + std::to_string(n),
            root_ / "sys/bus/iio/devices" / ("iio:device" + std::to_string(n)));
    }

    // The converter's two usual devices: four inputs with scales of their own, and a second
    // with a scale they share and an offset on one input.
    void add_two_converters() {
        add_device(0, {{"name", "ads1015\n"},
                       {"in_voltage0_raw", "0\n"},
                       {"in_voltage1_raw", "100\n"},
                       {"in_voltage2_raw", "-200\n"},
                       {"in_voltage10_raw", "5\n"},
                       {"in_voltage0-voltage1_raw", "9\n"},  // differential: not an input
                       {"in_voltage0_scale", "0.152588\n"},
                       {"in_voltage1_scale", "0.152588\n"},
                       {"in_voltage2_scale", "0.152588\n"},
                       {"in_voltage10_scale", "0.152588\n"},
                       {"in_voltage_sampling_frequency", "1600\n"}});
        add_device(1, {{"name", "ads1015\n"},
                       {"in_voltage0_raw", "7\n"},
                       {"in_voltage1_raw", "10\n"},
                       {"in_voltage_scale", "0.305176\n"},
                       {"in_voltage1_offset", "5\n"}});
    }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::trunc) << text;
    }

    // The board for --board=iio:TEXT, or nullptr with the refusal in error.
    std::unique_ptr<board::BoardAccess> open(std::string_view text, std::string& error) {
        const auto names = board::parse_iio_device_names(text, error);
        if (!names) {
            return nullptr;
        }
        return board::open_iio_board("tcmon", *names, layer_, error);
    }

    // The counts of single readings of each input in turn.
    static std::vector<std::optional<std::int32_t>> readings(board::SampleSource& source,
                                                             int input_count) {
        std::vector<std::optional<std::int32_t>> counts;
        for (int input = 0; input < input_count; ++input) {
            source.select_input(input);
            counts.push_back(source.sum_samples(1));
        }
        return counts;
    }

    fs::path root_;
    LinuxIioLayer layer_;
};

using Counts = std::vector<std::optional<std::int32_t>>;

// Inputs in the order of N (10 after 2), device after device in the order named; each sample
// (raw + offset) x scale millivolts at 0.152588 mV a count above 32768.
TEST_F(LinuxIioLayerTest, InputsInOrderWithTheirScalesAndOffsets) {
    add_two_converters();
    std::string error;
    auto access = open("iio:device0+ads1015@1", error);
    ASSERT_NE(access, nullptr) << error;
    board::SampleSource& source = *access->sample_source();
    EXPECT_EQ(readings(source, 6), (Counts{32768, 32868, 32568, 32773, 32782, 32798}));
    source.select_input(1);
    EXPECT_EQ(source.sum_samples(100), 100 * 32868);

    // The devices in the other order: their inputs too.
    auto swapped = open("ads1015@1+iio:device0", error);
    ASSERT_NE(swapped, nullptr) << error;
    EXPECT_EQ(readings(*swapped->sample_source(), 3), (Counts{32782, 32798, 32768}));
}

TEST_F(LinuxIioLayerTest, AMissingInputIsAFailedReadingThatSaysWhatTheDevicesHave) {
    add_two_converters();
    std::string error;
    auto access = open("iio:device0+iio:device1", error);
    ASSERT_NE(access, nullptr) << error;
    board::SampleSource& source = *access->sample_source();
    source.select_input(6);
    EXPECT_EQ(source.sum_samples(1), std::nullopt);
    EXPECT_EQ(source.failure_notice(), "iio:device0+iio:device1 have 6 analogue inputs");
    EXPECT_EQ(source.digital_input(), board::DigitalInputReading::absent);
    EXPECT_EQ(source.standing_notice(), "iio:device0+iio:device1 have no digital input");

    auto one = open("iio:device1", error);
    ASSERT_NE(one, nullptr) << error;
    one->sample_source()->select_input(2);
    EXPECT_EQ(one->sample_source()->sum_samples(1), std::nullopt);
    EXPECT_EQ(one->sample_source()->failure_notice(), "iio:device1 has 2 analogue inputs");
}

// A shared offset applies to every input without one of its own; a fractional offset and a
// negative raw value count as IIO defines them.
TEST_F(LinuxIioLayerTest, SharedOffsetAndOwnOffset) {
    add_device(0, {{"name", "adc\n"},
                   {"in_voltage0_raw", "-10\n"},
                   {"in_voltage1_raw", "-10\n"},
                   {"in_voltage_scale", "0.152588\n"},
                   {"in_voltage_offset", "20\n"},
                   {"in_voltage1_offset", "-0.25\n"}});
    std::string error;
    auto access = open("adc", error);
    ASSERT_NE(access, nullptr) << error;
    // (-10 + 20) counts; (-10 - 0.25) counts, to the nearest.
    EXPECT_EQ(readings(*access->sample_source(), 2), (Counts{32778, 32758}));
}

TEST_F(LinuxIioLayerTest, AFailedReadSaysWhyAndTheNextGoodOneReads) {
    add_two_converters();
    std::string error;
    auto access = open("iio:device0", error);
    ASSERT_NE(access, nullptr) << error;
    board::SampleSource& source = *access->sample_source();
    source.select_input(1);
    write(device_folder(0) / "in_voltage1_raw", "busy\n");
    EXPECT_EQ(source.sum_samples(1), std::nullopt);
    EXPECT_EQ(source.failure_notice(), "iio:device0: read failed (Bad message)");
    write(device_folder(0) / "in_voltage1_raw", "101\n");
    EXPECT_EQ(source.sum_samples(1), 32869);
    EXPECT_EQ(source.answers_again_notice(), "iio:device0 answers again");
}

// The second device goes away during the run: its inputs fail, the first device's still read.
TEST_F(LinuxIioLayerTest, ADeviceThatGoesAwayFailsItsInputsOnly) {
    add_two_converters();
    std::string error;
    auto access = open("iio:device0+iio:device1", error);
    ASSERT_NE(access, nullptr) << error;
    board::SampleSource& source = *access->sample_source();
    ASSERT_EQ(readings(source, 6)[4], 32782);
    fs::remove(root_ / "sys/bus/iio/devices/iio:device1");
    fs::remove_all(device_folder(1));
    source.select_input(4);
    EXPECT_EQ(source.sum_samples(1), std::nullopt);
    EXPECT_EQ(source.failure_notice(), "iio:device1: read failed (No such device)");
    source.select_input(1);
    EXPECT_EQ(source.sum_samples(1), 32868);
}

TEST_F(LinuxIioLayerTest, RefusalsNameWhatIsMissing) {
    add_two_converters();
    add_device(2, {{"name", "bmp280\n"}, {"in_temp_raw", "20\n"}, {"in_temp_scale", "10\n"}});
    add_device(3, {{"name", "noscale\n"}, {"in_voltage0_raw", "1\n"}});
    add_device(
        4, {{"name", "badscale\n"}, {"in_voltage0_raw", "1\n"}, {"in_voltage0_scale", "1.0 mV\n"}});
    add_device(5, {{"name", "badoffset\n"},
                   {"in_voltage0_raw", "1\n"},
                   {"in_voltage_scale", "1\n"},
                   {"in_voltage_offset", "\x1b[2J\n"}});
    // A raw attribute that is a link out of the device's folder, and one that is a FIFO.
    add_device(6, {{"name", "linked\n"}, {"in_voltage_scale", "1\n"}});
    write(root_ / "elsewhere", "1\n");
    fs::create_symlink(root_ / "elsewhere", device_folder(6) / "in_voltage0_raw");
    add_device(7, {{"name", "fifo\n"}, {"in_voltage_scale", "1\n"}});
    ASSERT_EQ(::mkfifo((device_folder(7) / "in_voltage0_raw").c_str(), 0644), 0);
    // A bus entry that leads outside the device tree.
    fs::create_directories(root_ / "planted");
    write(root_ / "planted/in_voltage0_raw", "1\n");
    write(root_ / "planted/in_voltage_scale", "1\n");
    fs::create_directory_symlink(root_ / "planted", root_ / "sys/bus/iio/devices/iio:device8");

    const std::string all =
        "the devices are iio:device0 (ads1015), iio:device1 (ads1015), iio:device2 (bmp280), "
        "iio:device3 (noscale), iio:device4 (badscale), iio:device5 (badoffset), iio:device6 "
        "(linked), iio:device7 (fifo), iio:device8";
    struct Case {
        std::string_view text;
        std::string message;
    };
    const Case cases[] = {
        {"iio:device9", "tcmon: no IIO device iio:device9 (" + all + ")"},
        {"ads1115", "tcmon: no IIO device ads1115 (" + all + ")"},
        {"ads1015@2", "tcmon: no IIO device ads1015@2 (" + all + ")"},
        {"ads1015", "tcmon: 2 IIO devices are named ads1015: name one as ads1015@0 to ads1015@1"},
        {"iio:device0+ads1015@0", "tcmon: --board=iio: names iio:device0 twice"},
        {"bmp280", "tcmon: iio:device2 has no voltage inputs (in_voltageN_raw)"},
        {"noscale",
         "tcmon: iio:device3: in_voltage0 has no scale (in_voltage0_scale or in_voltage_scale)"},
        {"badscale", "tcmon: iio:device4: in_voltage0_scale is not a number: \"1.0 mV\""},
        {"badoffset", "tcmon: iio:device5: in_voltage_offset is not a number: \"\\x1b[2J\""},
        {"linked",
         "tcmon: iio:device6: cannot open in_voltage0_raw (Too many levels of symbolic links)"},
        {"fifo", "tcmon: iio:device7: cannot open in_voltage0_raw (Invalid argument)"},
        {"iio:device8", "tcmon: iio:device8 leads outside the kernel's device folders"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(open(c.text, error), nullptr) << c.text;
        EXPECT_EQ(error, c.message);
    }
}

// An attribute only root may read is read for root, and refused to a user whose binary carries
// the privilege to read it (a process whose real user is nobody and effective user root).
TEST_F(LinuxIioLayerTest, AnAttributeTheInvokingUserMayNotReadIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to act as a user with a privileged binary";
    }
    add_two_converters();
    fs::permissions(device_folder(1) / "in_voltage1_raw", fs::perms::owner_read);
    std::string error;
    EXPECT_NE(open("iio:device1", error), nullptr) << error;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setresuid(65534, 0, 0) != 0) {
            ::_exit(100);
        }
        std::string message;
        const bool refused = open("iio:device1", message) == nullptr &&
                             message ==
                                 "tcmon: iio:device1: cannot open in_voltage1_raw (Permission "
                                 "denied)";
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LinuxIioLayerTest, NoIioDevicesAtAll) {
    fs::remove_all(root_ / "sys/bus/iio");
    std::string error;
    EXPECT_EQ(open("iio:device0", error), nullptr);
    EXPECT_EQ(error,
              "tcmon: no IIO device iio:device0 (there are none; load the converter's driver)");
}

}  // namespace
}  // namespace linux_platform
