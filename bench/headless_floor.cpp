// The floor of a headless run with a log and a metrics file: only what the settling rule and
// the record ask of it, to be measured beside the monitor (bench/floor_side_by_side.py).
//
// The main thread does a pass's sixteen settling waits back to back, each one sleep to the first
// hundredth of the wall clock at which the rule says it has settled (one wake-up each), and
// hands each pass to a second thread, which appends a row of the log's size and syncs it
// (fdatasync), and replaces a file of the metrics file's size (a new file beside it, renamed
// over it) at most every metrics interval. No board, no formatting, no checks.
//
//     headless_floor --folder=DIR [--metrics-interval=SECONDS] [--row-bytes=N]
//                    [--metrics-bytes=N]
//
// Runs until a signal ends it.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "physics/module_layout.h"
#include "platform/linux/local_clock.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/pass_readings.h"

namespace {

constexpr long nanoseconds_per_hundredth = 10'000'000;
constexpr long long hundredths_per_day = 8'640'000;

struct FloorSettings {
    std::string folder;
    int metrics_interval_s = 10;
    std::size_t row_bytes = 119;       // a log row of the simulated board's pass
    std::size_t metrics_bytes = 3542;  // the metrics file of that pass
};

bool take_value(std::string_view argument, std::string_view name, std::string_view& value) {
    if (!argument.starts_with(name) || argument.size() <= name.size() ||
        argument[name.size()] != '=') {
        return false;
    }
    value = argument.substr(name.size() + 1);
    return true;
}

struct Handover {
    std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t passes = 0;
};

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            fail("write");
        }
        done += static_cast<std::size_t>(written);
    }
}

void replace_metrics(const std::string& path, const std::string& text) {
    std::uint64_t number = 0;
    if (::getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number)) {
        fail("getrandom");
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(number));
    const std::string temporary = path + suffix;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 || ::fchmod(fd, 0644) != 0) {
        fail("metrics file");
    }
    write_all(fd, text);
    if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        fail("metrics file");
    }
}

void run_writer(const FloorSettings& settings, Handover& handover) {
    const std::string log_path = settings.folder + "/floor.csv";
    const int log_fd =
        ::open(log_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (log_fd < 0) {
        fail("log");
    }
    const std::string row(settings.row_bytes - 1, '1');
    const std::string row_line = row + "\n";
    const std::string metrics(settings.metrics_bytes, 'm');
    const std::string metrics_path = settings.folder + "/floor.prom";
    timespec next_metrics{};
    std::uint64_t written = 0;
    for (;;) {
        {
            std::unique_lock lock(handover.mutex);
            handover.wake.wait(lock, [&] { return handover.passes > written; });
            written = handover.passes;
        }
        write_all(log_fd, row_line);
        if (::fdatasync(log_fd) != 0) {
            fail("fdatasync");
        }
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > next_metrics.tv_sec ||
            (now.tv_sec == next_metrics.tv_sec && now.tv_nsec >= next_metrics.tv_nsec)) {
            replace_metrics(metrics_path, metrics);
            next_metrics = now;
            next_metrics.tv_sec += settings.metrics_interval_s;
        }
    }
}

// The wall clock's reading as hundredths since local midnight, with the zone's offset as it was
// at the start (a benchmark's minutes do not cross a change of the zone).
long long hundredths_since_midnight(const timespec& now, long utc_offset_s) {
    const long long local_s = static_cast<long long>(now.tv_sec) + utc_offset_s;
    const long long second_of_day = ((local_s % 86400) + 86400) % 86400;
    return second_of_day * 100 + now.tv_nsec / nanoseconds_per_hundredth;
}

// One settling wait from the clock's present reading: a single sleep to the hundredth at which
// the rule says it has settled, a little past it, as the monitor's clock sleeps.
void settling_wait(long utc_offset_s) {
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    const long long start_hundredths = hundredths_since_midnight(start, utc_offset_s);
    const int steps = tcmon::hundredths_to_settle(start_hundredths % hundredths_per_day);
    timespec wake_at = start;
    wake_at.tv_nsec = (start.tv_nsec / nanoseconds_per_hundredth) * nanoseconds_per_hundredth +
                      steps * nanoseconds_per_hundredth +
                      std::chrono::nanoseconds(linux_platform::past_hundredth_margin_us).count();
    while (wake_at.tv_nsec >= 1'000'000'000) {
        wake_at.tv_nsec -= 1'000'000'000;
        ++wake_at.tv_sec;
    }
    while (::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &wake_at, nullptr) == EINTR) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    FloorSettings settings;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        std::string_view value;
        if (take_value(argument, "--folder", value)) {
            settings.folder = value;
        } else if (take_value(argument, "--metrics-interval", value)) {
            settings.metrics_interval_s = std::atoi(std::string(value).c_str());
        } else if (take_value(argument, "--row-bytes", value)) {
            settings.row_bytes = std::strtoul(std::string(value).c_str(), nullptr, 10);
        } else if (take_value(argument, "--metrics-bytes", value)) {
            settings.metrics_bytes = std::strtoul(std::string(value).c_str(), nullptr, 10);
        } else {
            std::fprintf(stderr, "headless_floor: unknown option %s\n", argv[index]);
            return 2;
        }
    }
    if (settings.folder.empty() || settings.metrics_interval_s < 1 || settings.row_bytes < 1) {
        std::fprintf(stderr,
                     "headless_floor: --folder=DIR is needed, the sizes and interval "
                     "at least 1\n");
        return 2;
    }
    const std::time_t started = std::time(nullptr);
    tm local{};
    ::localtime_r(&started, &local);
    const long utc_offset_s = local.tm_gmtoff;

    Handover handover;
    std::thread writer([&] { run_writer(settings, handover); });
    writer.detach();
    for (;;) {
        for (int reading = 0; reading < tcmon::readings_per_pass(physics::default_module_count);
             ++reading) {
            settling_wait(utc_offset_s);
        }
        {
            std::lock_guard lock(handover.mutex);
            ++handover.passes;
        }
        handover.wake.notify_one();
    }
}
