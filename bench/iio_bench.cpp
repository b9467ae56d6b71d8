// One sample's cost through the IIO board: a reading of 100 samples (tcmon's) and single-sample
// readings, each sample a bounded read of the raw attribute, on the device in $IIO_DEVICE
// (default iio:device0: an ads1015 on i2c-stub in the test machine), and the same on a tree of
// plain files laid out as sysfs, for the board's and the bounded read's own share without a
// driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/iio_board.h"
#include "driver_readings.h"
#include "platform/linux/linux_iio_layer.h"

namespace {

void run_readings(benchmark::State& state, board::IioLayer& layer, const std::string& device) {
    std::string error;
    const auto names = board::parse_iio_device_names(device, error);
    const auto access = names ? board::open_iio_board("iio_bench", *names, layer, error) : nullptr;
    bench::run_driver_readings(state, access, error, 0x00);
}

void BM_ReadingOnIioDevice(benchmark::State& state) {
    const char* named = std::getenv("IIO_DEVICE");
    linux_platform::LinuxIioLayer layer;
    run_readings(state, layer, named != nullptr ? named : "iio:device0");
}
BENCHMARK(BM_ReadingOnIioDevice)->Arg(100)->Arg(1);

// A device folder of plain files, as sysfs shows one converter.
void BM_ReadingOnPlainFiles(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("iio_bench." + std::to_string(getpid()));
    fs::create_directories(root / "bus/iio/devices");
    fs::create_directories(root / "devices/iio:device0");
    std::ofstream(root / "devices/iio:device0/in_voltage0_raw") << "291\n";
    std::ofstream(root / "devices/iio:device0/in_voltage0_scale") << "1.000000000\n";
    fs::create_directory_symlink("../../../devices/iio:device0",
                                 root / "bus/iio/devices/iio:device0");
    {
        linux_platform::LinuxIioLayer layer(root.string());
        run_readings(state, layer, "iio:device0");
    }
    fs::remove_all(root);
}
BENCHMARK(BM_ReadingOnPlainFiles)->Arg(100)->Arg(1);

}  // namespace
