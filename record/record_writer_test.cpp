// The writer thread on the fake file system: rows in order and whole, failures said and retried,
// a full queue, and the bounded end.
#include "record/record_writer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "core/testing/manual_clock.h"
#include "files/testing/fake_file_system.h"
#include "record/csv_record.h"
#include "record/testing/sample_pass.h"

namespace record {
namespace {

using namespace std::chrono_literals;
using files::testing::FakeFileSystem;

// Quick retries and a short end, so no test waits long.
WriterSettings quick_settings(std::size_t queue_rows = 16) {
    return {queue_rows, 5ms, 200ms};
}

PassRecord pass_number(std::uint64_t n) {
    PassRecord pass = testing::sample_pass();
    pass.passes_total = n;
    pass.end_unix_ms += static_cast<std::int64_t>(n) * 1900;
    return pass;
}

std::size_t lines_of(files::testing::FakeFileSystem& files, const std::string& path) {
    return static_cast<std::size_t>(
        std::count(files.files[path].content.begin(), files.files[path].content.end(), '\n'));
}

// A log and a metrics file opened on the fake as at start; the system's clock for the tests
// whose waits are short and real, a simulated one for those that look at the time.
struct WriterFixture {
    files::testing::FakeFileSystem files;
    std::optional<LogFile> log = open_log(files, "log.csv").log;
    MetricsFile metrics = metrics_file_for("tcmon.prom");
    core::SteadyClock steady_clock;
    core::testing::ManualClock clock;
};

TEST(RecordWriter, WritesTheHeaderThenEveryRowAndTheNewestMetrics) {
    WriterFixture f;
    RecordWriter writer(f.files, f.steady_clock, f.log, f.metrics, RecordLabels{},
                        quick_settings());
    for (std::uint64_t n = 1; n <= 3; ++n) {
        EXPECT_TRUE(writer.submit(pass_number(n)));
    }
    ASSERT_TRUE(f.files.wait_until([](files::testing::FakeFileSystem& fs) {
        return lines_of(fs, "log.csv") == 4 &&
               fs.files["tcmon.prom"].content.find("tcmon_passes_total{monitor=\"tcmon\"} 3\n") !=
                   std::string::npos;
    }));
    EXPECT_EQ(writer.stop().rows_lost, 0u);
    EXPECT_TRUE(writer.status().ok());

    CsvRow expected;
    std::string log = std::string(csv_header()) + "\n";
    for (std::uint64_t n = 1; n <= 3; ++n) {
        format_csv_row(pass_number(n), expected);
        log += expected.view();
    }
    EXPECT_EQ(f.files.content("log.csv"), log);
    EXPECT_EQ(f.files.files.size(), 2u) << "no temporary file left";
}

TEST(RecordWriter, ASetUpTakenDuringTheRunLabelsTheLaterPassesAndPrecedesTheirFirstRow) {
    WriterFixture f;
    files::testing::FakeFileSystem& files = f.files;
    std::optional<LogFile> history_log = open_log(files, "log.csv.setup").log;
    ASSERT_TRUE(history_log);
    SetupHistoryFile history{*history_log, "", "first = 1\n"};
    RecordLabels start_labels;
    std::string name = "oven";
    start_labels.names[0][0] = name;
    RecordWriter writer(files, f.steady_clock, f.log, f.metrics, start_labels, quick_settings(),
                        history);
    EXPECT_TRUE(writer.submit(pass_number(1)));
    RecordLabels later = start_labels;
    std::string later_name = "kiln";
    later.names[0][0] = later_name;
    later.interval_s = 300;
    ASSERT_TRUE(files.wait_until([](files::testing::FakeFileSystem& fs) {
        return fs.files["tcmon.prom"].content.find("name=\"oven\"") != std::string::npos;
    }));
    writer.change_setup(later, "second = 2\n");
    later_name = "overwritten";  // the writer keeps texts of its own
    // The metrics say the new set-up at once, with the last pass's readings.
    ASSERT_TRUE(files.wait_until([](files::testing::FakeFileSystem& fs) {
        const std::string& text = fs.files["tcmon.prom"].content;
        return text.find("name=\"kiln\"") != std::string::npos &&
               text.find("tcmon_passes_total{monitor=\"tcmon\"} 1\n") != std::string::npos;
    }));
    EXPECT_TRUE(writer.submit(pass_number(2)));
    ASSERT_TRUE(files.wait_until([](files::testing::FakeFileSystem& fs) {
        return lines_of(fs, "log.csv") == 3 &&
               fs.files["tcmon.prom"].content.find("tcmon_passes_total{monitor=\"tcmon\"} 2\n") !=
                   std::string::npos;
    }));
    writer.stop();
    const std::string& metrics = files.files["tcmon.prom"].content;
    EXPECT_NE(metrics.find("name=\"kiln\""), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("tcmon_interval_seconds{monitor=\"tcmon\"} 300\n"), std::string::npos);
    const std::string& log = files.files["log.csv"].content;
    const std::size_t second_row = log.find('\n', log.find('\n') + 1) + 1;
    const std::string second_time = log.substr(second_row, log.find(',', second_row) - second_row);
    const std::string first_time = log.substr(log.find('\n') + 1, 29);
    EXPECT_EQ(files.files["log.csv.setup"].content, "[[setup]]\nfrom = \"" + first_time +
                                                        "\"\nfirst = 1\n\n[[setup]]\nfrom = \"" +
                                                        second_time + "\"\nsecond = 2\n");
}

TEST(RecordWriter, TheEndDrainsTheQueue) {
    WriterFixture f;
    RecordWriter writer(f.files, f.steady_clock, f.log, std::nullopt, RecordLabels{},
                        quick_settings());
    for (std::uint64_t n = 1; n <= 10; ++n) {
        writer.submit(pass_number(n));
    }
    EXPECT_EQ(writer.stop().rows_lost, 0u);
    EXPECT_EQ(lines_of(f.files, "log.csv"), 11u);
    EXPECT_FALSE(writer.submit(pass_number(11)));  // nothing is taken after the end
}

// The status is set after the fake's call returns: look at it now and then, for a bounded time.
template <typename Condition>
bool eventually(Condition condition) {
    const auto give_up = std::chrono::steady_clock::now() + 2s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(RecordWriter, AFailedLogWriteIsSaidAndTriedAgainUntilTheRowIsWhole) {
    WriterFixture f;
    f.files.write_cues = {0, ENOSPC, -7, ENOSPC};  // the header, then the row twice
    RecordWriter writer(f.files, f.steady_clock, f.log, std::nullopt, RecordLabels{},
                        quick_settings());
    writer.submit(pass_number(1));
    EXPECT_TRUE(eventually([&] { return writer.status().log_error == ENOSPC; }));
    EXPECT_TRUE(eventually([&] { return writer.status().ok(); }));
    EXPECT_EQ(writer.stop().rows_lost, 0u);
    CsvRow row;
    format_csv_row(pass_number(1), row);
    EXPECT_EQ(f.files.content("log.csv"),
              std::string(csv_header()) + "\n" + std::string(row.view()));
}

// The writer has looked at the time again since a test advanced it: it began two more waits.
void let_writer_look(core::testing::ManualClock& clock) {
    const std::size_t waits = clock.waits();
    EXPECT_TRUE(eventually([&] { return clock.waits() >= waits + 2; }));
}

std::size_t writes_asked(files::testing::FakeFileSystem& files) {
    return files.locked([](files::testing::FakeFileSystem& fs) {
        return static_cast<std::size_t>(
            std::count_if(fs.calls.begin(), fs.calls.end(),
                          [](const std::string& call) { return call.starts_with("write("); }));
    });
}

TEST(RecordWriter, AFailedWriteIsTriedAgainOnlyOnceTheRetryIntervalHasPassed) {
    WriterFixture f;
    f.files.write_cues = {0, ENOSPC};  // the header, then the row once
    const WriterSettings settings;     // a retry after 1 s
    RecordWriter writer(f.files, f.clock, f.log, std::nullopt, RecordLabels{}, settings);
    writer.submit(pass_number(1));
    EXPECT_TRUE(eventually([&] { return writer.status().log_error == ENOSPC; }));
    const std::size_t writes = writes_asked(f.files);

    f.clock.advance(settings.retry_interval - 1ms);
    let_writer_look(f.clock);
    EXPECT_EQ(writes_asked(f.files), writes) << "tried again before the interval";
    EXPECT_EQ(writer.status().log_error, ENOSPC);

    f.clock.advance(1ms);
    EXPECT_TRUE(eventually([&] { return writer.status().ok(); }));
    EXPECT_EQ(writes_asked(f.files), writes + 1);
    EXPECT_EQ(writer.stop().rows_lost, 0u);
}

TEST(RecordWriter, AFailedMetricsReplacementIsSaidAndTriedAgain) {
    WriterFixture f;
    f.files.rename_cues = {EROFS, EROFS};
    RecordWriter writer(f.files, f.steady_clock, std::nullopt, f.metrics, RecordLabels{},
                        quick_settings());
    writer.submit(pass_number(1));
    EXPECT_TRUE(eventually([&] { return writer.status().metrics_error == EROFS; }));
    EXPECT_TRUE(eventually([&] { return writer.status().ok(); }));
    EXPECT_NE(f.files.content("tcmon.prom").find("tcmon_passes_total{monitor=\"tcmon\"} 1\n"),
              std::string::npos);
    EXPECT_EQ(writer.stop().rows_lost, 0u);
}

TEST(RecordWriter, FollowsARenamedLogSoEveryRowIsInOneFileOrTheOther) {
    WriterFixture f;
    RecordWriter writer(f.files, f.steady_clock, f.log, std::nullopt, RecordLabels{},
                        quick_settings());
    writer.submit(pass_number(1));
    ASSERT_TRUE(f.files.wait_until(
        [](files::testing::FakeFileSystem& fs) { return lines_of(fs, "log.csv") == 2; }));
    f.files.rename("log.csv", "log.csv.1");
    writer.submit(pass_number(2));
    EXPECT_EQ(writer.stop().rows_lost, 0u);
    CsvRow row;
    format_csv_row(pass_number(1), row);
    EXPECT_EQ(f.files.content("log.csv.1"),
              std::string(csv_header()) + "\n" + std::string(row.view()));
    format_csv_row(pass_number(2), row);
    EXPECT_EQ(f.files.content("log.csv"),
              std::string(csv_header()) + "\n" + std::string(row.view()));
}

TEST(RecordWriter, AReopenAskedForLooksAtOnceAndAFailedOneIsSaidAndTriedAgain) {
    WriterFixture f;
    RecordWriter writer(f.files, f.steady_clock, f.log, std::nullopt, RecordLabels{},
                        quick_settings());
    const auto looks = [&] {
        return f.files.locked(
            [](files::testing::FakeFileSystem& fs) { return fs.path_status_count; });
    };
    const int looks_before = looks();
    writer.reopen_log();  // the same file at the path: kept
    // Once the writer has looked: a look after the rename would take the refusal meant for the
    // second request, which would then reopen at once.
    EXPECT_TRUE(eventually([&] { return looks() > looks_before; }));
    f.files.rename("log.csv", "log.csv.1");
    f.files.open_cues = {EACCES};
    writer.reopen_log();  // no row is waiting
    EXPECT_TRUE(eventually([&] { return writer.status().log_reopen_error == EACCES; }));
    EXPECT_FALSE(writer.status().ok());
    writer.reopen_log();
    EXPECT_TRUE(eventually([&] { return writer.status().ok(); }));
    // The open at start, the refused one, the one that took: the old file let go.
    EXPECT_EQ(f.files.locked([](files::testing::FakeFileSystem& fs) { return fs.open_count; }), 3);
    EXPECT_EQ(f.files.open_descriptors(), 1u);
    EXPECT_EQ(writer.stop().rows_lost, 0u);
}

TEST(RecordWriter, AFullQueueLosesNewRowsWithoutWaitingAndSaysSo) {
    WriterFixture f;
    f.files.hold_writes = true;  // the medium hangs
    RecordWriter writer(f.files, f.steady_clock, f.log, std::nullopt, RecordLabels{},
                        quick_settings(2));
    EXPECT_TRUE(writer.submit(pass_number(1)));
    EXPECT_TRUE(writer.submit(pass_number(2)));
    EXPECT_FALSE(writer.submit(pass_number(3)));
    EXPECT_FALSE(writer.submit(pass_number(4)));
    EXPECT_TRUE(writer.status().log_behind);
    EXPECT_EQ(writer.status().rows_lost, 2u);

    f.files.release_writes();
    EXPECT_TRUE(eventually([&] { return !writer.status().log_behind; }));
    EXPECT_EQ(
        f.files.locked([](files::testing::FakeFileSystem& fs) { return lines_of(fs, "log.csv"); }),
        3u);
    EXPECT_EQ(writer.status().rows_lost, 2u);
    EXPECT_EQ(writer.stop().rows_lost, 2u);
}

TEST(RecordWriter, TheEndGivesUpOnAHungMediumAtTheDrainTimeAndCountsTheRowsLost) {
    // Outlives the test: the writer thread is left inside a write when stop() gives up.
    static files::testing::FakeFileSystem files;
    static core::testing::ManualClock clock;
    std::optional<LogFile> log = open_log(files, "log.csv").log;
    files.hold_writes = true;
    const WriterSettings settings;  // 2 s to drain
    RecordWriter writer(files, clock, log, std::nullopt, RecordLabels{}, settings);
    writer.submit(pass_number(1));
    writer.submit(pass_number(2));

    std::atomic<bool> stopped{false};
    WriterEnd end;
    std::thread stopper([&] {
        end = writer.stop();
        stopped = true;
    });
    // The end waits the drain time and a moment for the thread to notice, and no longer.
    EXPECT_TRUE(eventually([&] { return clock.waits() > 0; }));
    clock.advance(settings.drain_time + 100ms - 1ns);
    let_writer_look(clock);
    EXPECT_FALSE(stopped) << "gave up before the drain time";
    clock.advance(1ns);
    stopper.join();
    EXPECT_EQ(end.rows_lost, 2u);
    EXPECT_EQ(end.rows_at_the_end, 2u);
    EXPECT_EQ(writer.stop().rows_lost, 2u);
    // Let the thread finish the header and the row it holds, the last it asks of the file
    // system before it sees the end has passed.
    files.release_writes();
    EXPECT_TRUE(files.wait_until([](files::testing::FakeFileSystem& fs) {
        return std::count(fs.calls.begin(), fs.calls.end(), "fdatasync(3)") == 2;
    }));
}

TEST(RecordWriter, AHungWriteIsAStallAtTheStallTimeAndAFewRowsWaitingAreFallingBehind) {
    WriterFixture f;
    f.files.hold_writes = true;
    const WriterSettings settings;  // a stall after 10 s
    RecordWriter writer(f.files, f.clock, f.log, f.metrics, RecordLabels{}, settings);
    writer.submit(pass_number(1));
    EXPECT_FALSE(writer.status().log_behind);
    f.clock.advance(settings.stall_time - 1ms);
    EXPECT_EQ(writer.status().log_stalled, 0ms);
    f.clock.advance(1ms);
    EXPECT_EQ(writer.status().log_stalled, settings.stall_time);
    f.clock.advance(2500ms);
    EXPECT_EQ(writer.status().log_stalled, settings.stall_time + 2500ms);
    for (std::uint64_t n = 2; n <= 3; ++n) {
        writer.submit(pass_number(n));
    }
    EXPECT_FALSE(writer.status().log_behind) << "three rows wait";
    writer.submit(pass_number(4));
    EXPECT_TRUE(writer.status().log_behind) << "four rows wait";
    EXPECT_EQ(writer.status().rows_lost, 0u);
    f.files.release_writes();
    EXPECT_TRUE(eventually([&] { return writer.status().ok(); }));
    EXPECT_TRUE(writer.stop().ok());
}

TEST(RecordWriter, AMetricsFileNotFinishedIsAStall) {
    static files::testing::FakeFileSystem
        files;  // outlives the test: the thread is left inside a write
    static core::SteadyClock clock;
    files.hold_writes = true;
    WriterSettings settings = quick_settings();
    settings.stall_time = 50ms;
    RecordWriter writer(files, clock, std::nullopt, metrics_file_for("tcmon.prom"), RecordLabels{},
                        settings);
    writer.submit(pass_number(1));
    EXPECT_TRUE(eventually([&] { return writer.status().metrics_stalled >= 50ms; }));
    EXPECT_EQ(writer.status().log_stalled, 0ms);
    const WriterEnd end = writer.stop();
    EXPECT_TRUE(end.metrics_behind) << "still inside its write at the end";
    EXPECT_EQ(end.rows_lost, 0u);
    // The thread finishes the file it held, its last use of the file system and the clock,
    // before the process ends under it.
    files.release_writes();
    EXPECT_TRUE(files.wait_until([](files::testing::FakeFileSystem& fs) {
        return std::any_of(fs.calls.begin(), fs.calls.end(),
                           [](const std::string& call) { return call.starts_with("rename("); });
    }));
}

TEST(RecordWriter, TheEndSaysWhatNeverReachedTheFiles) {
    WriterFixture f;
    f.files.write_cues = std::deque<int>(50, ENOSPC);  // the log's and the metrics file's
    RecordWriter writer(f.files, f.steady_clock, f.log, f.metrics, RecordLabels{}, {2, 5ms, 50ms});
    for (std::uint64_t n = 1; n <= 5; ++n) {
        writer.submit(pass_number(n));
    }
    const WriterEnd end = writer.stop();
    EXPECT_EQ(end.rows_lost, 5u);
    EXPECT_EQ(end.rows_at_the_end, 2u);
    EXPECT_TRUE(end.metrics_behind);
    EXPECT_EQ(end.metrics_error, ENOSPC);
    EXPECT_FALSE(end.ok());
}

TEST(RecordWriter, TheWriterThreadBlocksEverySignal) {
    WriterFixture f;
    std::vector<int> unblocked;
    f.files.after_write = [&](files::testing::FakeFileSystem&) {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT,
                                  SIGALRM, SIGUSR1, SIGXFSZ, SIGPIPE}) {
            if (sigismember(&mask, signal_number) != 1) {
                unblocked.push_back(signal_number);
            }
        }
    };
    RecordWriter writer(f.files, f.steady_clock, f.log, std::nullopt, RecordLabels{},
                        quick_settings());
    writer.submit(pass_number(1));
    EXPECT_EQ(writer.stop().rows_lost, 0u);
    EXPECT_EQ(unblocked, std::vector<int>{});
    // The thread that made the writer keeps its own mask.
    sigset_t mine;
    pthread_sigmask(SIG_BLOCK, nullptr, &mine);
    EXPECT_EQ(sigismember(&mine, SIGTERM), 0);
}

}  // namespace
}  // namespace record
