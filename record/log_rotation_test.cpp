// The log through a rotation on the fake file system: renamed away, removed, replaced, emptied
// in place, and a reopen that fails.
#include "record/log_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "files/testing/fake_file_system.h"
#include "record/csv_record.h"

namespace record {
namespace {

using files::testing::FakeFileSystem;

const std::string header_line = std::string(csv_header()) + "\n";
const std::string row_1 = "2026-12-23T15:04:05.123+01:00,25.00,,,,,,,,,,,,,\n";
const std::string row_2 = "2026-12-23T15:04:07.023+01:00,25.01,,,,,,,,,,,,,\n";

// A log opened as at start and one row written to it.
struct RotationFixture {
    files::testing::FakeFileSystem files;
    LogFile log;
    RotationFixture() {
        // The result is used without a check, so the fixture relies on the fake letting this first
        // open succeed.
        log = *open_log(files, "log.csv").log;
        append_row(row_1);
        // Forgets the calls of the set-up, so that tests see just those made after the first row.
        files.calls.clear();
    }
    // What the writer does for a row: the look, the lead, the row.
    int append_row(const std::string& row) {
        // The look has to come before lead is read: it may replace log with a newly opened one or
        // ask for the header again, and the row must go to that file.
        const int reopen_error = follow_rotation(files, log);
        std::string bytes;
        if (log.lead == LogLead::header) {
            bytes = header_line;
        } else if (log.lead == LogLead::line_end) {
            bytes = "\n";
        }
        // Cleared before the write, so the header or line end is not put out a second time with
        // the next row.
        log.lead = LogLead::nothing;
        // The lead and the row go out in a single append_whole, and they do so even when the
        // reopen failed, in which case log is still the old file.
        EXPECT_EQ(append_whole(files, log, bytes + row), 0);
        return reopen_error;
    }
    int opens() {
        // The fake notes its calls as text, so an open is known by how its entry begins.
        return static_cast<int>(std::count_if(files.calls.begin(), files.calls.end(),
                                              [](auto& c) { return c.starts_with("open("); }));
    }
};

TEST(LogRotation, TheSameFileAtThePathIsKeptWithoutAnOpen) {
    RotationFixture f;
    EXPECT_EQ(f.append_row(row_2), 0);
    EXPECT_EQ(f.opens(), 0);
    EXPECT_EQ(f.files.content("log.csv"), header_line + row_1 + row_2);
}

TEST(LogRotation, ARenamedOrRemovedLogIsFollowedByANewFileWithTheHeader) {
    const struct {
        const char* name;
        void (*rotate)(files::testing::FakeFileSystem&);
        const char* rotated_path;  // where the first row stays; nullptr when it is gone
    } cases[] = {
        {"renamed, no new file",
         [](files::testing::FakeFileSystem& fs) { fs.rename("log.csv", "log.csv.1"); },
         "log.csv.1"},
        {"renamed, a new empty file made",
         [](files::testing::FakeFileSystem& fs) {
             fs.rename("log.csv", "log.csv.1");
             // The new file is empty but is not the open one, so it is opened at the path and gets
             // the header like a file just created.
             fs.files["log.csv"] = {"", 0640};
         },
         "log.csv.1"},
        {"removed", [](files::testing::FakeFileSystem& fs) { fs.unlink("log.csv"); }, nullptr},
    };
    for (const auto& c : cases) {
        RotationFixture f;
        // Kept here because a successful reopen overwrites log, descriptor included.
        const int old_fd = f.log.fd;
        c.rotate(f.files);
        EXPECT_EQ(f.append_row(row_2), 0) << c.name;
        // The new file is opened before the old one is closed, so both descriptors exist for a
        // moment and cannot be equal.
        EXPECT_NE(f.log.fd, old_fd) << c.name;
        EXPECT_NE(std::find(f.files.calls.begin(), f.files.calls.end(),
                            "close(" + std::to_string(old_fd) + ")"),
                  f.files.calls.end())
            << c.name << ": the rotated file is let go";
        EXPECT_EQ(f.files.content("log.csv"), header_line + row_2) << c.name;
        if (c.rotated_path != nullptr) {
            EXPECT_EQ(f.files.content(c.rotated_path), header_line + row_1) << c.name;
        }
    }
}

TEST(LogRotation, AnExistingLogMovedInFollowsTheHeaderRuleOfTheStart) {
    RotationFixture f;
    f.files.rename("log.csv", "log.csv.1");
    // Twelve characters of a row, "2026-12-23T1", without a line end: a log whose last row was cut
    // off.
    f.files.files["log.csv"] = {header_line + row_1.substr(0, 12), 0644};
    EXPECT_EQ(f.append_row(row_2), 0);
    // The header is already there and is not repeated. A line end closes the cut row, so the new
    // one starts on its own line.
    EXPECT_EQ(f.files.content("log.csv"), header_line + row_1.substr(0, 12) + "\n" + row_2);
}

TEST(LogRotation, AFailedReopenKeepsTheOpenFileAndIsTriedAgainAtTheNextRow) {
    const struct {
        const char* name;
        // What the fake's next open gives: an errno, or 0 to let it through. In the second case
        // the open succeeds and it is the first line that leads to the refusal.
        int open_cue;
        std::string content_at_path;
        int error;
    } cases[] = {
        {"not allowed", EACCES, "", EACCES},
        {"another first line", 0, "date,temperature\n", reopen_refused},
    };
    for (const auto& c : cases) {
        RotationFixture f;
        f.files.rename("log.csv", "log.csv.1");
        f.files.files["log.csv"] = {c.content_at_path, 0644};
        f.files.open_cues = {c.open_cue};
        EXPECT_EQ(f.append_row(row_2), c.error) << c.name;
        // The open descriptor follows the file to its new name, so the row lands there and is not
        // lost, while the file at the path stays untouched.
        EXPECT_EQ(f.files.content("log.csv.1"), header_line + row_1 + row_2) << c.name;
        EXPECT_EQ(f.files.content("log.csv"), c.content_at_path) << c.name;

        // Takes the obstacle away. The path now names nothing and the cue is used up, so the next
        // look can create the file.
        f.files.files.erase("log.csv");
        EXPECT_EQ(f.append_row(row_1), 0) << c.name << ": tried again";
        EXPECT_EQ(f.files.content("log.csv"), header_line + row_1) << c.name;
    }
}

TEST(LogRotation, ALogEmptiedInPlaceStartsAgainWithTheHeaderAndKeepsNewRows) {
    const struct {
        const char* name;
        std::string left_in_file;  // after the emptying, before the writer looks
        std::string expected;
    } cases[] = {
        {"emptied", "", header_line + row_2},
        // A row of ours written between the emptying and the look: kept, after the header.
        {"a row written after the emptying", row_1, header_line + row_1 + row_2},
        {"the header put back by another hand", header_line, header_line + row_2},
    };
    for (const auto& c : cases) {
        RotationFixture f;
        // Changes the content under the same name, so the path still names the open file and the
        // shorter length is the one sign of the emptying.
        f.files.files["log.csv"].content = c.left_in_file;
        // With row_1 left in the file, its start is not the header: the file is cut to 0 and
        // written again as header and row_1 before row_2 follows. With the header left, nothing
        // needs to be put first.
        EXPECT_EQ(f.append_row(row_2), 0) << c.name;
        const std::string content = f.files.content("log.csv");
        EXPECT_EQ(content, c.expected) << c.name;
        // Writing on at the old offset would leave a gap in the emptied file, which reads back as
        // zero bytes.
        EXPECT_EQ(content.find('\0'), std::string::npos) << c.name;
    }
}

TEST(LogRotation, AFailedWriteAfterTheEmptyingNeverCutsBackToTheOldLength) {
    RotationFixture f;
    f.files.write_cues = {-5, EIO};
    // The cut that should remove the partial row fails as well, so append_whole leaves cut_back
    // set for a later try.
    f.files.truncate_cues = {EIO};
    EXPECT_EQ(append_whole(f.files, f.log, row_2), EIO);
    EXPECT_TRUE(f.log.cut_back.has_value());
    f.files.files["log.csv"].content.clear();  // emptied in place meanwhile
    // The look finds length 0, below known_size, and drops cut_back. Cutting to the old length now
    // would instead lengthen the empty file with zero bytes.
    EXPECT_EQ(f.append_row(row_2), 0);
    EXPECT_EQ(f.files.content("log.csv"), header_line + row_2);
}

TEST(LogRotation, ADeviceIsLeftAsItIs) {
    files::testing::FakeFileSystem files;
    files.files["/dev/ttyS0"] = {"", 0666, files::FileKind::other};
    LogFile log = *open_log(files, "/dev/ttyS0").log;
    // For a plain file this would lead to a new open at the path. A log that is not regular is
    // left before the first file system call, so the list of calls stays empty.
    files.rename("/dev/ttyS0", "/dev/ttyS1");
    files.calls.clear();
    EXPECT_EQ(follow_rotation(files, log), 0);
    EXPECT_TRUE(files.calls.empty());
}

}  // namespace
}  // namespace record
