// One scan pass of the monitor on the simulated board with the real clock: its time against
// the floor of 16 settling waits of 0.06 s, and the processor time it takes; and the same with
// the reference conversion and a record (log and metrics in a folder under /tmp), with what
// handing each pass to the record costs the loop and whether a pass allocates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "console/clock.h"
#include "console/testing/screen_fixture.h"
#include "core/testing/allocation_counter.h"
#include "platform/linux/local_clock.h"
#include "platform/linux/posix_file_system.h"
#include "program/board_address.h"
#include "record/record_files.h"
#include "record/record_writer.h"
#include "tcmon/scan_pass.h"
#include "tcmon/writer_record_sink.h"

namespace {

double process_cpu_s() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What the settling rule alone costs for one pass that starts at the clock's present reading:
// sixteen waits, each ending at the first reading in hundredths whose single-precision
// difference from its start is at least 0.06 s, back to back.
double clock_rule_pass_s(console::Clock& clock) {
    console::TimeOfDay now = clock.time_of_day();
    console::testing::SettableClock rule_clock;
    rule_clock.set(now.hours, now.minutes, now.seconds, now.hundredths);
    const long long start = rule_clock.hundredths();
    for (int reading = 0; reading < 16; ++reading) {
        const float start_s = console::seconds_since_midnight(rule_clock);
        do {
            rule_clock.set_hundredths(rule_clock.hundredths() + 1);
        } while (static_cast<double>(console::seconds_since_midnight(rule_clock)) -
                     static_cast<double>(start_s) <
                 static_cast<double>(tcmon::settling_time_s));
    }
    return static_cast<double>(rule_clock.hundredths() - start) / 100.0;
}

// Forwards to the record and adds up the time the loop spends in it.
class TimedSink final : public tcmon::PassRecordSink {
  public:
    explicit TimedSink(tcmon::PassRecordSink& inner) : inner_(inner) {}
    void take_pass(record::PassRecord& pass) override {
        const auto start = std::chrono::steady_clock::now();
        inner_.take_pass(pass);
        spent_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    record::RecordStatus status() const override {
        const auto start = std::chrono::steady_clock::now();
        const record::RecordStatus status = inner_.status();
        spent_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return status;
    }
    mutable double spent_s = 0.0;

  private:
    tcmon::PassRecordSink& inner_;
};

enum class WithRecord { no, yes };

void monitor_scan_pass(benchmark::State& state, WithRecord with_record) {
    console::testing::ConsoleFixture f;
    core::SteadyClock monotonic_clock;
    linux_platform::LocalClock clock(monotonic_clock, f.view);
    std::string error;
    auto scene = board::parse_sim_scene("3=55032,19=55032,1=33000,17=40000", error);
    auto board = board::make_scene_board(*scene);
    board::Handshake handshake(*board, program::board_ports(tcmon::base_address), monotonic_clock);
    tcmon::MeasurementContext context{handshake, clock, monotonic_clock};
    tcmon::ScanState scan_state(f.screen.screen_shown());

    char folder_template[] = "/tmp/tcmon_pass_bench.XXXXXX";
    std::string folder;
    std::optional<record::RecordWriter> writer;
    std::optional<tcmon::WriterRecordSink> writer_sink;
    std::optional<TimedSink> timed_sink;
    if (with_record == WithRecord::yes) {
        folder = mkdtemp(folder_template);
        files::FileSystem& files = linux_platform::posix_file_system();
        writer.emplace(files, monotonic_clock, record::open_log(files, folder + "/log.csv").log,
                       record::metrics_file_for(folder + "/tcmon.prom"), record::RecordLabels{});
        writer_sink.emplace(&*writer);
        timed_sink.emplace(*writer_sink);
        scan_state.record = &*timed_sink;
        scan_state.conversion.mode = tcmon::ConversionMode::its90;
        tcmon::scan_pass(context, f.screen, scan_state);  // the first pass may set things up
    }
    // Counted around the pass alone: the benchmark's own bookkeeping allocates now and then.
    std::size_t pass_allocations = 0;
    constexpr double floor_s = 16 * 0.06;
    double cpu_before = process_cpu_s();
    auto wall_before = std::chrono::steady_clock::now();
    double clock_rule_s = 0.0;
    for (auto _ : state) {
        clock_rule_s += clock_rule_pass_s(clock);
        const std::size_t allocations_before = core::testing::allocation_count();
        tcmon::scan_pass(context, f.screen, scan_state);
        pass_allocations += core::testing::allocation_count() - allocations_before;
    }
    double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    double passes = static_cast<double>(state.iterations());
    state.counters["times_floor"] = wall_s / passes / floor_s;
    // The part of that which the clock rule itself sets, and what our code adds beyond it.
    state.counters["rule_times_floor"] = clock_rule_s / passes / floor_s;
    state.counters["beyond_rule_ms"] = (wall_s - clock_rule_s) / passes * 1000.0;
    state.counters["cpu_percent"] = 100.0 * (process_cpu_s() - cpu_before) / wall_s;
    state.counters["allocations_per_pass"] = static_cast<double>(pass_allocations) / passes;
    if (with_record == WithRecord::yes) {
        state.counters["record_ms_per_pass"] = timed_sink->spent_s / passes * 1000.0;
        state.counters["rows_lost"] = static_cast<double>(writer->stop().rows_lost);
        std::filesystem::remove_all(folder);
    }
}
BENCHMARK_CAPTURE(monitor_scan_pass, tables, WithRecord::no)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(monitor_scan_pass, its90_log_and_metrics, WithRecord::yes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
