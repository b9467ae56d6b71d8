// What handing one pass to the record costs the measuring loop, with the writer idle as it is
// between passes, and whether anything is allocated per pass once running; and what the writer
// thread then spends formatting a row and the metrics.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/monotonic_clock.h"
#include "core/testing/allocation_counter.h"
#include "files/file_system.h"
#include "platform/linux/posix_file_system.h"
#include "record/csv_record.h"
#include "record/metrics_text.h"
#include "record/record_files.h"
#include "record/record_writer.h"
#include "record/testing/sample_pass.h"

namespace {

// Forwards to a real or a discarding file system and counts the metrics files put in place,
// which is the writer's last step for a pass.
class CountingFileSystem final : public files::FileSystem {
  public:
    explicit CountingFileSystem(files::FileSystem* inner) : inner_(inner) {}
    std::atomic<std::uint64_t> renames{0};

    int open(const char* path, files::OpenMode mode, mode_t bits, int& fd) override {
        if (!inner_) {
            fd = 100;
            return 0;
        }
        return inner_->open(path, mode, bits, fd);
    }
    int write(int fd, const char* data, std::size_t size, std::size_t& written) override {
        written = size;
        if (!inner_) {
            null_size_.fetch_add(static_cast<off_t>(size));
        }
        return inner_ ? inner_->write(fd, data, size, written) : 0;
    }
    int pread(int fd, char* data, std::size_t size, off_t offset, std::size_t& got) override {
        got = 0;
        return inner_ ? inner_->pread(fd, data, size, offset, got) : 0;
    }
    int status(int fd, files::FileStatus& status) override {
        // The null log grows by what was written, so the writer sees no rotation.
        status.size = null_size_.load();
        return inner_ ? inner_->status(fd, status) : 0;
    }
    int path_status(const char* path, files::FileStatus& status) override {
        return inner_ ? inner_->path_status(path, status) : ENOENT;
    }
    int lock(int fd) override { return inner_ ? inner_->lock(fd) : 0; }
    std::uint64_t random_number() override { return inner_ ? inner_->random_number() : 1; }
    void ignore_file_size_signal() override {}
    int truncate(int fd, off_t size) override { return inner_ ? inner_->truncate(fd, size) : 0; }
    int fdatasync(int fd) override { return inner_ ? inner_->fdatasync(fd) : 0; }
    int fsync(int fd) override { return inner_ ? inner_->fsync(fd) : 0; }
    int chmod(int fd, mode_t bits) override { return inner_ ? inner_->chmod(fd, bits) : 0; }
    int rename(const char* from, const char* to) override {
        const int error = inner_ ? inner_->rename(from, to) : 0;
        renames.fetch_add(1);
        return error;
    }
    int unlink(const char* path) override { return inner_ ? inner_->unlink(path) : 0; }
    int close(int fd) override { return inner_ ? inner_->close(fd) : 0; }

  private:
    files::FileSystem* inner_;
    std::atomic<off_t> null_size_{0};
};

// One submit() per iteration, timed alone, each after the writer has finished the pass before.
void submit_passes(benchmark::State& state, files::FileSystem* inner) {
    char folder_template[] = "/tmp/record_bench.XXXXXX";
    const std::string folder = inner ? mkdtemp(folder_template) : "/nowhere";
    CountingFileSystem files(inner);
    record::LogOpening opening = record::open_log(files, folder + "/log.csv");
    core::SteadyClock clock;
    record::RecordWriter writer(files, clock, opening.log,
                                record::metrics_file_for(folder + "/m.prom"),
                                record::RecordLabels{});
    record::PassRecord pass = record::testing::sample_pass();
    std::uint64_t submitted = 0;
    const std::size_t allocations_before = core::testing::allocation_count();
    for (auto _ : state) {
        while (files.renames.load() < submitted) {
            std::this_thread::yield();
        }
        pass.passes_total = ++submitted;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(writer.submit(pass));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    while (files.renames.load() < submitted) {
        std::this_thread::yield();
    }
    // Everything the loop and the writer thread did for these passes, the disk included.
    state.counters["allocations_per_pass"] = benchmark::Counter(
        static_cast<double>(core::testing::allocation_count() - allocations_before) /
        static_cast<double>(submitted));
    state.counters["rows_lost"] = static_cast<double>(writer.stop().rows_lost);
    if (inner) {
        std::filesystem::remove_all(folder);
    }
}

void BM_SubmitPass_DiscardingFiles(benchmark::State& state) {
    submit_passes(state, nullptr);
}
BENCHMARK(BM_SubmitPass_DiscardingFiles)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SubmitPass_RealFilesInTmp(benchmark::State& state) {
    submit_passes(state, &linux_platform::posix_file_system());
}
BENCHMARK(BM_SubmitPass_RealFilesInTmp)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

// The writer thread's own work per pass before it touches the disk.
void BM_FormatRowAndMetrics(benchmark::State& state) {
    const record::PassRecord pass = record::testing::sample_pass();
    record::CsvRow row;
    record::MetricsText metrics;
    for (auto _ : state) {
        record::format_csv_row(pass, row);
        record::format_metrics(pass, record::RecordLabels{}, metrics);
        benchmark::DoNotOptimize(row.view().data());
        benchmark::DoNotOptimize(metrics.view().data());
    }
}
BENCHMARK(BM_FormatRowAndMetrics)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
