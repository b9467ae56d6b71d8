// Opening and checking the log and the metrics folder, and the all-or-nothing writes, on the
// fake file system with its failures on cue.
#include "record/record_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "files/testing/fake_file_system.h"
#include "record/csv_record.h"

namespace record {
namespace {

using files::testing::FakeFile;
using files::testing::FakeFileSystem;

// Drives open_log, append_whole and the metrics functions against an in-memory file system, then
// compares file contents, modes, open descriptors and recorded calls with what a real run should
// leave behind. Failures are queued in the fake as cues, one queue per kind of call: an errno
// makes that call fail, and -10 makes a write stop after ten bytes. The append tests start from a
// fixture whose log is already open, while the opening and metrics tests build their fakes
// themselves. Table cases get a new fake each, so cues left over from one case cannot reach the
// next.
const std::string header_line = std::string(csv_header()) + "\n";
// append_whole does not look at the columns, so what matters here is the line end at the back and
// that the first ten bytes, "2026-12-23", hold none: cutting there gives a row without its line
// end.
const std::string a_row = "2026-12-23T15:04:05.123+01:00,25.00,,,,,,,,,,,,,\n";

// Opening decides the lead but writes nothing: the header or line end is left to the caller, which
// is why even a new file is still empty afterwards.
TEST(OpenLog, DecidesTheLeadFromWhatTheFileHolds) {
    const struct {
        const char* name;
        std::optional<std::string> content;  // nullopt: no such file yet
        files::FileKind kind;
        LogLead lead;
    } cases[] = {
        {"new", std::nullopt, files::FileKind::regular, LogLead::header},
        {"empty", "", files::FileKind::regular, LogLead::header},
        {"same header", header_line + a_row, files::FileKind::regular, LogLead::nothing},
        {"last row cut off", header_line + a_row.substr(0, 10), files::FileKind::regular,
         LogLead::line_end},
        {"a device", "", files::FileKind::other, LogLead::header},
        {"a FIFO that is read", "", files::FileKind::fifo, LogLead::header},
    };
    for (const auto& c : cases) {
        files::testing::FakeFileSystem files;
        // A case without content leaves the fake without an entry, so open_log has to create the
        // file; an empty string makes an existing file of size 0 instead.
        if (c.content) {
            files.files["log.csv"] = {*c.content, 0600, c.kind};
        }
        const LogOpening opening = open_log(files, "log.csv");
        ASSERT_TRUE(opening.log) << c.name << ": " << opening.refusal;
        EXPECT_EQ(opening.log->lead, c.lead) << c.name;
        // The existing files start at 0600, not the 0644 of a new log, so an opening that reset
        // the mode would show up here.
        EXPECT_EQ(files.files["log.csv"].mode_bits, c.content ? 0600u : 0644u) << c.name;
        EXPECT_EQ(files.content("log.csv"), c.content.value_or("")) << c.name << " untouched";
    }
}

// Refusals come from two stages: a foreign first line is found after the file is open and locked,
// while a denied, linked or unread path already fails in the open itself.
TEST(OpenLog, RefusesWithOneLineThatNamesTheFile) {
    files::testing::FakeFileSystem other;
    other.files["/data/log.csv"] = {"time,temperature\n1,2\n"};
    const LogOpening refused = open_log(other, "/data/log.csv");
    EXPECT_FALSE(refused.log);
    EXPECT_EQ(refused.refusal,
              "the log /data/log.csv has another first line than the header of this log");
    EXPECT_EQ(other.content("/data/log.csv"), "time,temperature\n1,2\n");
    // The descriptor has to be closed on this path because the caller gets no LogFile to close it
    // through; closing it also gives up the lock.
    EXPECT_EQ(other.calls.back(), "close(3)");

    const struct {
        const char* name;
        // In the cases below the fourth value makes the path a link and the fifth, when false,
        // leaves a FIFO without a reader.
        files::testing::FakeFile found;  // at /data/log.csv
        // 0 queues no failure: the link and the FIFO are refused for what they are.
        int open_cue;
        const char* refusal;
    } cases[] = {
        {"denied", {}, EACCES, "cannot open the log /data/log.csv: Permission denied"},
        {"a link",
         {"", 0644, files::FileKind::regular, true},
         0,
         "the log /data/log.csv is a symbolic link, which the log does not follow"},
        {"a FIFO nothing reads",
         {"", 0644, files::FileKind::fifo, false, false},
         0,
         "the log /data/log.csv is a FIFO that nothing reads"},
    };
    for (const auto& c : cases) {
        files::testing::FakeFileSystem files;
        files.files["/data/log.csv"] = c.found;
        if (c.open_cue != 0) {
            files.open_cues = {c.open_cue};
        }
        const LogOpening failed = open_log(files, "/data/log.csv");
        EXPECT_FALSE(failed.log) << c.name;
        EXPECT_EQ(failed.refusal, c.refusal) << c.name;
        EXPECT_EQ(files.open_descriptors(), 0u) << c.name << ": nothing left open";
    }
}

// The old log is opened and locked, recognised by its header, renamed with its history and closed;
// open_log then calls itself on the path that is now free.
TEST(OpenLog, MovesTheMonitorsOwnLogOfAnotherInstallationAsideWithItsHistory) {
    // The name of the moved log carries local time, so the zone is pinned to make it predictable;
    // tzset makes the C library read TZ again.
    setenv("TZ", "UTC0", 1);
    tzset();
    // The name keeps whole seconds, so the .123 is dropped and the stamp reads 20261227T140405.
    const std::int64_t now_ms = 1798380245123;  // 2026-12-27T14:04:05.123Z
    const std::string two_modules = std::string(csv_header(2)) + "\n" + a_row;
    files::testing::FakeFileSystem files;
    files.files["/data/lab.csv"] = {two_modules, 0640};
    files.files["/data/lab.csv.setup"] = {"[[setup]]\n", 0644};
    const LogOpening opening = open_log(files, "/data/lab.csv", {}, 4, now_ms);
    ASSERT_TRUE(opening.log) << opening.refusal;
    EXPECT_EQ(opening.log->lead, LogLead::header);
    EXPECT_EQ(opening.log->module_count, 4);
    EXPECT_EQ(opening.notice,
              "the log /data/lab.csv was of another number of modules: moved to "
              "/data/lab.20261227T140405.csv, a new log started");
    EXPECT_EQ(files.content("/data/lab.20261227T140405.csv"), two_modules);
    EXPECT_EQ(files.content("/data/lab.20261227T140405.csv.setup"), "[[setup]]\n");
    EXPECT_EQ(files.content("/data/lab.csv"), "");
    // The history goes along because its entries describe rows of the old log; the new log starts
    // without one.
    EXPECT_EQ(files.files.count("/data/lab.csv.setup"), 0u);
    // The descriptor of the moved log is closed before the second opening, or two would be counted
    // here.
    EXPECT_EQ(files.open_descriptors(), 1u) << "only the new log";

    // The same header, or the header of the run's own installation, stays.
    files::testing::FakeFileSystem same;
    same.files["/data/lab.csv"] = {std::string(csv_header(4)) + "\n", 0640};
    const LogOpening kept = open_log(same, "/data/lab.csv", {}, 4, now_ms);
    ASSERT_TRUE(kept.log);
    EXPECT_EQ(kept.notice, "");
    EXPECT_EQ(same.files.size(), 1u);

    // Nothing is moved over a file that is there: the run is refused, the log untouched.
    files::testing::FakeFileSystem taken;
    taken.files["/data/lab.csv"] = {two_modules, 0640};
    // With the target name taken, move_log_aside stops before its first rename, as it looks at
    // both target names beforehand; log and history therefore cannot be separated by a name that
    // is already in use.
    taken.files["/data/lab.20261227T140405.csv"] = {"older\n", 0640};
    const LogOpening refused = open_log(taken, "/data/lab.csv", {}, 3, now_ms);
    EXPECT_FALSE(refused.log);
    EXPECT_EQ(refused.refusal,
              "cannot move the log /data/lab.csv of another installation aside: "
              "/data/lab.20261227T140405.csv is there already");
    EXPECT_EQ(taken.content("/data/lab.csv"), two_modules);
    EXPECT_EQ(taken.content("/data/lab.20261227T140405.csv"), "older\n");
    EXPECT_EQ(taken.open_descriptors(), 0u);

    // A foreign header is still refused.
    files::testing::FakeFileSystem foreign;
    foreign.files["/data/lab.csv"] = {"time,m0_cj_c\n", 0640};
    EXPECT_FALSE(open_log(foreign, "/data/lab.csv", {}, 4, now_ms).log);
    // Without a .csv ending nothing is stripped and the stamp is simply added, so "/data/lab" and
    // "/data/lab.csv" give the same name for the same second.
    EXPECT_EQ(moved_log_path("/data/lab", now_ms), "/data/lab.20261227T140405.csv");
    // TZ belongs to the whole process, so it is removed again before other tests run.
    unsetenv("TZ");
    tzset();
}

// An opened log on the fake, holding the header and one row.
struct LogFixture {
    files::testing::FakeFileSystem files;
    LogFile log;
    LogFixture() {
        files.files["log.csv"] = {header_line + a_row, 0644};
        // The file ends in a line end, so the lead is nothing and the tests can append rows
        // straight away. The optional is read unchecked: the fixture relies on this opening to
        // succeed.
        log = *open_log(files, "log.csv").log;
        // Drops the calls made while opening, so that a test can compare the whole list with those
        // of its own appends.
        files.calls.clear();
    }
};

TEST(AppendWhole, WritesAndSyncsTheRow) {
    LogFixture f;
    EXPECT_EQ(append_whole(f.files, f.log, a_row), 0);
    EXPECT_EQ(f.files.content("log.csv"), header_line + a_row + a_row);
    EXPECT_EQ(f.files.calls,
              (std::vector<std::string>{"write(3, " + std::to_string(a_row.size()) + ")",
                                        "fdatasync(3)"}));
}

// The three cases leave append_whole differently. With the disk full at once nothing was written
// and there is nothing to cut; after a short write ten bytes are cut; after a failed sync the
// whole row is cut, since it is not known to be on the disk.
TEST(AppendWhole, LeavesNoPartOfARowOnAFailure) {
    const struct {
        const char* name;
        std::deque<int> write_cues;
        std::deque<int> fdatasync_cues;
        int error;
    } cases[] = {
        {"disk full", {ENOSPC}, {}, ENOSPC},
        {"short write, then disk full", {-10, ENOSPC}, {}, ENOSPC},
        {"medium gone at the sync", {}, {EIO}, EIO},
    };
    for (const auto& c : cases) {
        LogFixture f;
        f.files.write_cues = c.write_cues;
        f.files.fdatasync_cues = c.fdatasync_cues;
        EXPECT_EQ(append_whole(f.files, f.log, a_row), c.error) << c.name;
        EXPECT_EQ(f.files.content("log.csv"), header_line + a_row) << c.name;
        // And the next try writes the row whole.
        EXPECT_EQ(append_whole(f.files, f.log, a_row), 0) << c.name;
        EXPECT_EQ(f.files.content("log.csv"), header_line + a_row + a_row) << c.name;
    }
}

TEST(AppendWhole, GoesOnAfterAShortWrite) {
    LogFixture f;
    // One short write is no failure: write_fully goes on with the bytes after the tenth.
    f.files.write_cues = {-10};
    EXPECT_EQ(append_whole(f.files, f.log, a_row), 0);
    EXPECT_EQ(f.files.content("log.csv"), header_line + a_row + a_row);
}

TEST(AppendWhole, CutsBackBeforeTheNextWriteWhenTheCutFailed) {
    LogFixture f;
    f.files.write_cues = {-10, EIO};
    // The first EIO hits the cut made right after the failed write, the second the cut tried at
    // the start of the next call. The third call finds the queue empty, cuts the ten bytes and
    // writes its row.
    f.files.truncate_cues = {EIO, EIO};
    EXPECT_EQ(append_whole(f.files, f.log, a_row), EIO);
    EXPECT_TRUE(f.log.cut_back.has_value());
    // The cut fails again: nothing is written after the half row.
    EXPECT_EQ(append_whole(f.files, f.log, a_row), EIO);
    EXPECT_EQ(f.files.content("log.csv"), header_line + a_row + a_row.substr(0, 10));
    EXPECT_EQ(append_whole(f.files, f.log, a_row), 0);
    EXPECT_EQ(f.files.content("log.csv"), header_line + a_row + a_row);
}

// The cut depends on the size found: exactly size_after means the ten bytes are still last. A
// longer or shorter file is left alone, and its last byte decides whether the next row needs a
// line end first.
TEST(AppendWhole, CutsBackOnlyItsOwnBytesAndOnlyWhileTheyAreTheFilesLast) {
    const std::string partial = a_row.substr(0, 10);
    const std::string other_row = "2026-12-23T15:04:07.000+01:00,26.00,,,,,,,,,,,,,\n";
    const struct {
        const char* name;
        // What another process does to the file just after the short write.
        std::function<void(std::string&)> meanwhile;
        std::string after_failure;
        std::string after_next_row;
    } cases[] = {
        {"nobody else", [](std::string&) {}, header_line + a_row, header_line + a_row + a_row},
        {"a second writer appends a row", [&](std::string& content) { content += other_row; },
         header_line + a_row + partial + other_row,
         header_line + a_row + partial + other_row + a_row},
        {"a second writer appends a cut-off row", [&](std::string& content) { content += "2026"; },
         header_line + a_row + partial + "2026", header_line + a_row + partial + "2026\n" + a_row},
        {"a rotation empties the file (copytruncate)",
         [](std::string& content) { content.clear(); }, "", a_row},
        {"a rotation leaves part of the row", [](std::string& content) { content.erase(0, 20); },
         (header_line + a_row + partial).substr(20),
         (header_line + a_row + partial).substr(20) + "\n" + a_row},
    };
    for (const auto& c : cases) {
        LogFixture f;
        f.files.write_cues = {-10, ENOSPC};
        bool done = false;
        f.files.after_write = [&](files::testing::FakeFileSystem& fs) {
            // The hook stays in place for the later appends too; the flag keeps the other process
            // from interfering a second time.
            if (!done) {
                done = true;
                c.meanwhile(fs.files["log.csv"].content);
            }
        };
        EXPECT_EQ(append_whole(f.files, f.log, a_row), ENOSPC) << c.name;
        EXPECT_EQ(f.files.content("log.csv"), c.after_failure) << c.name;
        // The next row whole, on a line of its own (the writer puts in the lead first), with no
        // byte of padding.
        if (f.log.lead == LogLead::line_end) {
            EXPECT_EQ(append_whole(f.files, f.log, "\n"), 0) << c.name;
        }
        EXPECT_EQ(append_whole(f.files, f.log, a_row), 0) << c.name;
        EXPECT_EQ(f.files.content("log.csv"), c.after_next_row) << c.name;
        // Truncating an emptied file to the remembered size_before would lengthen it with zero
        // bytes, which this search would find.
        EXPECT_EQ(f.files.content("log.csv").find('\0'), std::string::npos) << c.name;
    }
}

TEST(MetricsFile, ReplacedThroughATemporaryFileOfItsOwnOfMode0644) {
    files::testing::FakeFileSystem files;
    // The old mode is 0600 because the rename puts a new file in its place: the mode must come
    // from the new file, not be carried over.
    files.files["m/tcmon.prom"] = {"old\n", 0600};
    const MetricsFile metrics = metrics_file_for("m/tcmon.prom");
    MetricsScratch scratch;
    EXPECT_EQ(replace_metrics_file(files, metrics, "new\n", scratch), 0);
    const std::string first = "m/.tcmon.prom.0000000000000001.tmp";
    // The sync comes before the rename, so the final name is not given to data that may not yet be
    // on the disk.
    EXPECT_EQ(files.calls,
              (std::vector<std::string>{"open(" + first + ")", "write(3, 4)", "fsync(3)",
                                        "close(3)", "rename(" + first + ", m/tcmon.prom)"}));
    EXPECT_EQ(files.content("m/tcmon.prom"), "new\n");
    EXPECT_EQ(files.files["m/tcmon.prom"].mode_bits, 0644u);
    EXPECT_EQ(replace_metrics_file(files, metrics, "newer\n", scratch), 0);
    // The first replacement made five calls, 0 to 4, so index 5 is the opening of the second one's
    // temporary file.
    EXPECT_EQ(files.calls[5], "open(m/.tcmon.prom.0000000000000002.tmp)") << "a new name each time";
    EXPECT_EQ(files.files.size(), 1u) << "no temporary file left";
}

// Each failure strikes before the rename has taken effect, so the old file is still under its name
// and just the temporary one needs removing.
TEST(MetricsFile, AFailureKeepsTheOldFileAndRemovesTheTemporaryOne) {
    const struct {
        const char* name;
        std::deque<int> write_cues, fsync_cues, rename_cues;
        int error;
    } cases[] = {
        {"disk full", {ENOSPC}, {}, {}, ENOSPC},
        {"sync fails", {}, {EIO}, {}, EIO},
        {"rename fails", {}, {}, {EROFS}, EROFS},
    };
    for (const auto& c : cases) {
        files::testing::FakeFileSystem files;
        files.files["tcmon.prom"] = {"old\n", 0644};
        files.write_cues = c.write_cues;
        files.fsync_cues = c.fsync_cues;
        files.rename_cues = c.rename_cues;
        MetricsScratch scratch;
        EXPECT_EQ(replace_metrics_file(files, metrics_file_for("tcmon.prom"), "new\n", scratch),
                  c.error)
            << c.name;
        EXPECT_EQ(files.content("tcmon.prom"), "old\n") << c.name;
        EXPECT_EQ(files.files.size(), 1u) << c.name << ": the temporary file removed";
    }
}

// Replacing by rename needs the right to create files in the folder, which the mode of the metrics
// file itself would not show.
TEST(MetricsFolder, CheckedByMakingAndRemovingAFile) {
    files::testing::FakeFileSystem files;
    EXPECT_EQ(check_metrics_folder(files, metrics_file_for("/srv/m/tcmon.prom")), std::nullopt);
    EXPECT_TRUE(files.files.empty());

    files::testing::FakeFileSystem denied;
    // The refusal is queued for the open that would create the trial file; no user name is passed,
    // so the message has no "as user" part.
    denied.open_cues = {EACCES};
    EXPECT_EQ(check_metrics_folder(denied, metrics_file_for("/srv/m/tcmon.prom")),
              "cannot write in the folder of the metrics file /srv/m/tcmon.prom: Permission "
              "denied");
}

}  // namespace
}  // namespace record
