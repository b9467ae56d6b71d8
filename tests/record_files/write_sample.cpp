// Writes three sample passes to a log and a metrics file on the real file system, for the
// checks that read them back with other programs' parsers. Usage: write_sample LOG METRICS
#include <cstdio>
#include <string>

#include "core/monotonic_clock.h"
#include "files/file_system.h"
#include "platform/linux/posix_file_system.h"
#include "record/record_files.h"
#include "record/record_writer.h"
#include "record/testing/sample_pass.h"

// Opens the log and checks the metrics folder before any pass is made, so a refusal ends the run
// with its reason on standard error and status 1. The writer then takes the passes under one set
// of labels. Status 0 means that it lost no row and reports no trouble.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_sample LOG METRICS\n");
        return 2;
    }
    files::FileSystem& files = linux_platform::posix_file_system();
    record::LogOpening opening = record::open_log(files, argv[1]);
    if (!opening.log) {
        std::fprintf(stderr, "%s\n", opening.refusal.c_str());
        return 1;
    }
    const record::MetricsFile metrics = record::metrics_file_for(argv[2]);
    if (auto refusal = record::check_metrics_folder(files, metrics)) {
        std::fprintf(stderr, "%s\n", refusal->c_str());
        return 1;
    }
    record::RecordLabels labels;
    labels.monitor = "sample";
    labels.version = "0.0.0";
    labels.types[1][5] = physics::ThermocoupleType::j;
    labels.conversion = "its90";
    // The double quotes and the backslash are characters that quoted text has to escape, so they
    // test the readers' unescaping.
    labels.names[1][2] = "furnace \"zone\" 1\\a";
    labels.high_c[1][2] = 750.0;
    labels.low_c[0][0] = -10.5;
    labels.high_c[0][0] = 30.0;
    core::SteadyClock clock;
    record::RecordWriter writer(files, clock, opening.log, metrics, labels);
    for (std::uint64_t n = 1; n <= 3; ++n) {
        record::PassRecord pass = record::testing::sample_pass();
        pass.passes_total = n;
        // n starts at 1, so the end times are shifted by 0, 1900 and 3800 ms.
        pass.end_unix_ms += static_cast<std::int64_t>(n - 1) * 1900;
        pass.modules[1].thermocouples[2].alarm = record::LimitAlarm::high;
        writer.submit(pass);
    }
    // Submitting returns no result here, so the outcome is judged only after the stop, by the lost
    // rows and the status together.
    const std::uint64_t lost = writer.stop().rows_lost;
    if (lost != 0 || !writer.status().ok()) {
        std::fprintf(stderr, "rows lost: %llu\n", static_cast<unsigned long long>(lost));
        return 1;
    }
    return 0;
}
