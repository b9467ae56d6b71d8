// The record's safe opening: on the fake, the calls it makes and its answers to what it finds;
// on the real file system in a folder of the test's own, the links and FIFOs another user could
// plant there, each leaving the victim's file as it was.
#include "files/safe_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/testing/fake_file_system.h"
#include "platform/linux/posix_file_system.h"

namespace linux_platform {
namespace {

using files::testing::FakeFile;
using files::testing::FakeFileSystem;

TEST(TemporaryName, HiddenBesideTheTargetAndNotEndingInItsSuffix) {
    // Starts with text in it to show that the name is replaced, not appended to.
    std::string name = "an earlier name";
    files::temporary_name_beside("tcmon.prom", 0xab, name);
    // The number fills 16 hexadecimal digits, so 0xab gets 14 zeros in front.
    EXPECT_EQ(name, ".tcmon.prom.00000000000000ab.tmp");
    files::temporary_name_beside("/var/lib/node/tcmon.prom", 0x123456789abcdef0, name);
    // The dot goes before the last part of the path and the folder is kept, so the temporary file
    // lies in the same folder as its target.
    EXPECT_EQ(name, "/var/lib/node/.tcmon.prom.123456789abcdef0.tmp");
}

TEST(CreateTemporary, ANameTakenIsTriedAgainUnderAnotherAndTheModeSetOnTheFile) {
    files::testing::FakeFileSystem files;
    files.files[".x.prom.0000000000000007.tmp"] = {"planted", 0600, files::FileKind::regular, true};
    // 7 leads to the name planted above and 8 to a free one, so the second try must succeed.
    files.random_cues = {7, 8};
    files::TemporaryFile file;
    ASSERT_EQ(files::create_temporary_beside(files, "x.prom", file), 0);
    EXPECT_EQ(file.path, ".x.prom.0000000000000008.tmp");
    EXPECT_EQ(files.files[file.path].mode_bits, 0644u);
    // The file that held the name first is neither overwritten nor removed.
    EXPECT_EQ(files.files[".x.prom.0000000000000007.tmp"].content, "planted");

    files::testing::FakeFileSystem full;
    // Only a taken name is worth another try; a full disk has to come straight back as the error.
    full.open_cues = {ENOSPC};
    EXPECT_EQ(files::create_temporary_beside(full, "x.prom", file), ENOSPC);
    // file still carries the result of the successful call above, so this also shows that no old
    // descriptor is left in it after a failure.
    EXPECT_EQ(file.fd, -1);
}

TEST(OpenToAppend, AFifoIsOpenedToWriteOnlyAndRefusedWithoutAReader) {
    files::testing::FakeFileSystem files;
    files.files["read.fifo"] = {"", 0644, files::FileKind::fifo};
    // The last false stands for a FIFO that nobody reads.
    files.files["unread.fifo"] = {"", 0644, files::FileKind::fifo, false, false};
    int fd = -1;
    files::FileStatus status;
    ASSERT_EQ(files::open_to_append(files, "read.fifo", fd, status), 0);
    EXPECT_EQ(status.kind, files::FileKind::fifo);
    // The first open gets descriptor 3, which is closed once the file proves to be a FIFO; the
    // second open gets 4, the one handed back.
    EXPECT_EQ(files.calls,
              (std::vector<std::string>{"open(read.fifo)", "close(3)", "open(read.fifo)"}));
    EXPECT_EQ(fd, 4);
    EXPECT_EQ(files::open_to_append(files, "unread.fifo", fd, status), ENXIO);
}

TEST(LockFile, HeldByOneAtATimeAndOnlyOnARegularFile) {
    files::testing::FakeFileSystem files;
    int first = -1;
    int second = -1;
    ASSERT_EQ(files::take_lock_file(files, ".x.prom.lock", first), 0);
    EXPECT_EQ(files::take_lock_file(files, ".x.prom.lock", second), EWOULDBLOCK);
    // Closing the descriptor is all it takes to free the lock; the lock file itself stays and is
    // used again below.
    files.close(first);
    EXPECT_EQ(files::take_lock_file(files, ".x.prom.lock", second), 0);

    files.files["d.lock"] = {"", 0755, files::FileKind::fifo};
    // The FIFO opens but is refused for its kind, while the link below already fails in the open,
    // hence the different errors.
    EXPECT_EQ(files::take_lock_file(files, "d.lock", first), EINVAL);
    files.files["l.lock"] = {"", 0755, files::FileKind::regular, true};
    EXPECT_EQ(files::take_lock_file(files, "l.lock", first), ELOOP);
}

// A folder of the test's own on the real file system, and a victim's file in it.
class RealFolder : public ::testing::Test {
  protected:
    RealFolder() {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a literal.
        char name[] = "/tmp/safe-open-XXXXXX";
        folder_ = mkdtemp(name);
        victim_ = folder_ + "/victim";
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // its mode is narrowed.
        std::ofstream(victim_) << "secret\n";
        ::chmod(victim_.c_str(), 0600);
    }
    // remove_all deletes links themselves and does not go into their targets.
    ~RealFolder() override { std::filesystem::remove_all(folder_); }

    std::string at(const std::string& name) const { return folder_ + "/" + name; }
    // Checks content and mode, since writing through a planted link would change the one and
    // setting the mode through it the other.
    void expect_victim_unchanged() const {
        std::ifstream in(victim_);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "secret\n");
        struct stat info {};
        ASSERT_EQ(::stat(victim_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }

    std::string folder_;
    std::string victim_;
    files::TemporaryFile temporary_;
    files::FileSystem& files = linux_platform::posix_file_system();
};

TEST_F(RealFolder, PlantedLinksAndFifosNeitherRedirectNorHoldTheRecord) {
    ASSERT_EQ(::symlink(victim_.c_str(), at("linked.csv").c_str()), 0);
    // The target does not exist: an open that followed this link with O_CREAT would make it, which
    // the exists check below would find.
    ASSERT_EQ(::symlink(at("made-by-the-link").c_str(), at("dangling.csv").c_str()), 0);
    ASSERT_EQ(::mkfifo(at("unread.fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(victim_.c_str(), at(".m.prom.lock").c_str()), 0);
    ASSERT_EQ(::mkfifo(at(".f.prom.lock").c_str(), 0644), 0);

    int fd = -1;
    files::FileStatus status;
    EXPECT_EQ(files::open_to_append(files, at("linked.csv"), fd, status), ELOOP);
    EXPECT_EQ(files::open_to_append(files, at("dangling.csv"), fd, status), ELOOP);
    EXPECT_FALSE(std::filesystem::exists(at("made-by-the-link")));
    // No process reads this FIFO, so a write-only open that does not wait fails at once; a waiting
    // one would hang the test.
    EXPECT_EQ(files::open_to_append(files, at("unread.fifo"), fd, status), ENXIO);
    EXPECT_EQ(files::take_lock_file(files, at(".m.prom.lock"), fd), ELOOP);
    // A FIFO opens for reading without a writer, so here it is the check of the file's kind that
    // refuses it.
    EXPECT_EQ(files::take_lock_file(files, at(".f.prom.lock"), fd), EINVAL);

    // A link where the metrics file goes is replaced, not written through.
    ASSERT_EQ(::symlink(victim_.c_str(), at("m.prom").c_str()), 0);
    // A rename onto a link replaces the link itself, so m.prom becomes a regular file and the
    // victim is not touched.
    ASSERT_EQ(files::replace_whole(files, at("m.prom"), "metrics\n", temporary_), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(at("m.prom")));
    struct stat info {};
    ASSERT_EQ(::stat(at("m.prom").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    expect_victim_unchanged();
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) {
        ++entries;
    }
    // The seven are victim, linked.csv, dangling.csv, unread.fifo, the two lock names and m.prom;
    // a leftover temporary file would be an eighth.
    EXPECT_EQ(entries, 7u) << "no temporary file left behind";
}

TEST_F(RealFolder, TheModeIs0644WhateverTheUmask) {
    // This mask would cut 0644 down to 0600 at creation, so the test passes only if the mode is
    // set again on the open file. The mask holds for the whole process and is put back before an
    // assertion can leave the test.
    const mode_t old_mask = ::umask(077);
    const int error = files::replace_whole(files, at("m.prom"), "metrics\n", temporary_);
    ::umask(old_mask);
    ASSERT_EQ(error, 0);
    struct stat info {};
    ASSERT_EQ(::stat(at("m.prom").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(RealFolder, ALockIsHeldAgainstASecondOpenOfItsFile) {
    int first = -1;
    int second = -1;
    ASSERT_EQ(files::take_lock_file(files, at(".m.prom.lock"), first), 0);
    // Both opens are in this one process, which shows that the lock goes with the opening and not
    // with the process.
    EXPECT_EQ(files::take_lock_file(files, at(".m.prom.lock"), second), EWOULDBLOCK);
    files.close(first);
    EXPECT_EQ(files::take_lock_file(files, at(".m.prom.lock"), second), 0);
    files.close(second);
}

}  // namespace
}  // namespace linux_platform
