// The IIO board's own rules: the device names of --board=iio:, a sample's count, and what row
// 25 says of a read that does not answer. The board on a tree of sysfs files is tested with
// the Linux layer (platform/linux).
#include "board/iio_board.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "board/board_choice.h"

namespace board {
namespace {

TEST(ParseIioDeviceNames, TheForms) {
    std::string error;
    const auto names = parse_iio_device_names("iio:device0+ads1015+ads1015@1+mcp3008@12", error);
    ASSERT_TRUE(names) << error;
    EXPECT_EQ(*names, (std::vector<IioDeviceName>{{"iio:device0", true, std::nullopt},
                                                  {"ads1015", false, std::nullopt},
                                                  {"ads1015", false, 1},
                                                  {"mcp3008", false, 12}}));
    EXPECT_EQ(iio_device_name_text((*names)[2]), "ads1015@1");
    const auto choice = parse_board_choice("iio:ti-ads1015.x_y", error);
    ASSERT_TRUE(choice) << error;
    EXPECT_EQ(choice->kind, BoardKind::iio);
    EXPECT_EQ(choice->iio_devices.size(), 1U);
}

TEST(ParseIioDeviceNames, BadNamesSayWhy) {
    const std::string how =
        ": name one as iio:device0, by its driver's name as ads1015, or the Nth of that name as "
        "ads1015@1";
    struct Case {
        std::string value;
        std::string message;
    };
    const Case cases[] = {
        {"iio:", "bad IIO device \"\"" + how},
        {"iio:a+", "bad IIO device \"\"" + how},
        {"iio:+a", "bad IIO device \"\"" + how},
        {"iio:a@", "bad IIO device \"a@\"" + how},
        {"iio:a@-1", "bad IIO device \"a@-1\"" + how},
        {"iio:a@1@2", "bad IIO device \"a@1@2\"" + how},
        {"iio:@1", "bad IIO device \"@1\"" + how},
        {"iio:../x", "bad IIO device \"../x\"" + how},
        {"iio:a b", "bad IIO device \"a b\"" + how},
        {"iio:\x1b[2J", "bad IIO device \"\\x1b[2J\"" + how},
        {"iio:" + std::string(33, 'a'),
         "bad IIO device \"" + std::string(33, 'a').substr(0, 40) + "\"" + how},
        {"iio:iio:device",
         "bad IIO device \"iio:device\": a sysfs name is iio:deviceN, as "
         "iio:device0"},
        {"iio:iio:device0x",
         "bad IIO device \"iio:device0x\": a sysfs name is iio:deviceN, as "
         "iio:device0"},
        {"iio:iio:device../a",
         "bad IIO device \"iio:device../a\": a sysfs name is iio:deviceN, "
         "as iio:device0"},
        {"iio:a+b+a", "--board=iio: names \"a\" twice"},
        {"iio:iio:device1+iio:device1", "--board=iio: names \"iio:device1\" twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_board_choice(c.value, error)) << c.value;
        EXPECT_EQ(error, c.message);
    }
}

TEST(IioSampleCount, MillivoltsToTheConvertersCount) {
    struct Case {
        std::int64_t raw;
        double offset;
        double scale_mv;
        std::uint16_t count;
    };
    const Case cases[] = {
        {0, 0.0, 1.0, 32768},
        {291, 0.0, 1.0, 34675},          // 0.291 V: 1907.09 counts above 0 V
        {-2048, 0.0, 1.0, 19346},        // -2.048 V
        {2047, 0.0, 3.0, 65535},         // 6.141 V: beyond the converter's 5 V, clamped
        {-2048, 0.0, 3.0, 0},            // -6.144 V
        {100, -100.0, 1.0, 32768},       // an offset to the raw value, before the scale
        {1, 0.0, 0.0625, 32768},         // 0.0625 mV: under half a count
        {32767, 0.0, 0.0078125, 34446},  // a 16-bit converter's step at 0.256 V full scale
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iio_sample_count(c.raw, c.offset, c.scale_mv), c.count) << c.raw;
    }
}

// A device whose reads fail as the test says.
class FailingDevice final : public IioDevice {
  public:
    explicit FailingDevice(int error) : error_(error) {}
    int attribute_names(std::vector<std::string>&) override { return 0; }
    int read_attribute(const std::string&, std::string&) override { return 0; }
    int open_sample_file(const std::string&, int&) override { return 0; }
    int read_samples(int, std::span<std::int64_t>) override { return error_; }

  private:
    int error_;
};

TEST(IioBoard, AReadThatDoesNotAnswerSaysSo) {
    std::vector<IioBoard::Device> devices;
    devices.push_back({"iio:device3", std::make_unique<FailingDevice>(ETIMEDOUT)});
    IioBoard board(std::move(devices), {IioBoard::Channel{}});
    EXPECT_EQ(board.sum_samples(100), std::nullopt);
    EXPECT_EQ(board.failure_notice(), "iio:device3 does not answer (a read took over 500 ms)");
}

}  // namespace
}  // namespace board
